#pragma once

#include <QFrame>
#include <QStringList>
#include <array>

class BlinkLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct ButtonStates;

// The customer at hand ("호출정보"): the number and four information fields,
// arming a field by its label, the one-second clipboard capture and the key
// filters of the fields.
class CustomerPanel : public QFrame {
    Q_OBJECT

public:
    explicit CustomerPanel(QWidget* parent = nullptr);

    // Fills the five fields as a received customer record or a chosen contact
    // does: the number as given (already hyphenated), then up to four texts,
    // kept whole.
    // Each change runs the panel's change handling.
    void setCustomer(const QString& number, const QStringList& infos);
    // The number field alone. A number from a record or the phone loses the
    // characters the field cannot show (ShownNumber): it is dialled as shown.
    void setNumber(const QString& number);
    // "번호복사": the number on the clipboard (its digits, hyphenated) into
    // the number field, or a word to the agent when it holds none.
    void bnCopyNumberClick();
    QString number() const;

    // Copy and clear follow the button rule.
    void applyButtons(const ButtonStates& s);

    void lbClick(int number);
    void etClick(int number);
    void tmClipboradTimer();
    // True when the typed character may go into the number field.
    bool et1KeyPress(QChar key);
    void etKeyPress();
    void et1Change();
    void ClearInfor();
    void ClearLabel();
    void bnClearNumberClick();
    // The label of field 1..5 and whether it is armed (blinking).
    BlinkLabel* infoLabel(int number) const;
    bool isArmed(int number) const;

    QPushButton* bnCopyNumber = nullptr;
    QPushButton* bnClearNumber = nullptr;
    QPushButton* bnViewPhone = nullptr;
    std::array<QLabel*, 5> lb{};    // lb1..lb5
    std::array<QLineEdit*, 5> et{}; // et1..et5
    // One-based, as the fields are named: field(1) is et1, label(5) is lb5.
    QLineEdit* field(int number) const { return et.at(static_cast<std::size_t>(number - 1)); }
    QLabel* label(int number) const { return lb.at(static_cast<std::size_t>(number - 1)); }
    QTimer* tmClipborad = nullptr;

signals:
    // The number field changed; the button rule must run again.
    void numberChanged();
    // "내연락처": the agent asked for the contact book.
    void viewPhoneClicked();

private:
    void buildLayout();
    void armLabel(int number, bool byClick);
    void disarmLabel(int number);
};
