#pragma once

#include <QFrame>
#include <optional>

class QLabel;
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

    QLabel* lnUserInfor = nullptr;
    QFrame* ledPhone = nullptr;
    QFrame* ledServer = nullptr;
    QPushButton* bnHelp = nullptr;

signals:
    void helpClicked();
    // The agent clicked the link lamp.
    void linkLampClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<bool> m_userLabelOn; // how the user label was last drawn
};
