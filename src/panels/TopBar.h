#pragma once

#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
struct ButtonStates;

// The bar over the history area: the signed-in agent, the phone and link
// lamps, and the help button.
class TopBar : public QFrame {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);

    // "user code[name]", as the phone side's login answer gave them.
    void showUser(const QString& ucode, const QString& name);
    // The link lamp: green while the link is open, silver otherwise.
    void setServerLamp(bool on);
    // The phone lamp and the user label follow the rule's phoneOn.
    void applyButtons(const ButtonStates& s);

    static void setLed(QFrame* led, const QColor& color);
    // The agent's day beside the name: "오늘 32통 · 통화 1:42:10 · ...".
    void showTally(const QString& text);

    QLabel* lnUserInfor = nullptr;
    QFrame* ledPhone = nullptr;
    QFrame* ledServer = nullptr;
    QPushButton* bnHelp = nullptr;
    QLabel* lbTally = nullptr;
    // "번호 검색": Enter opens the history of the number typed.
    QLineEdit* etNumberSearch = nullptr;

signals:
    void helpClicked();
    // The agent clicked one of the lamps: whatever is down connects again.
    void linkLampClicked();
    // The agent clicked the tally: the day as a chart.
    void tallyClicked();
    // Enter in the number search box, with the text typed there.
    void numberSearched(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the phone lamp shows, and that a click reconnects.
    void setPhoneLampTip(bool on);

    std::optional<bool> m_userLabelOn; // how the user label was last drawn
};
