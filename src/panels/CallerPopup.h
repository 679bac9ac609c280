#pragma once

#include "records/Statements.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class LookupConnection;
class QLabel;
class QPushButton;
class RecordSet;

// A small window at the bottom right of the screen for one incoming call or
// message: "수신전화 010-1234-5678", the contact's name and group when the
// number is in the contact book, the number's past, a message's first line,
// and "번호 이력" and "호출정보로". It never takes the focus or the keyboard
// from what the agent is doing. It closes by itself after a while, on Esc
// while the mouse is over it, or on ×. Its two lookups are its own, so their
// answers can only ever show under its own number.
class CallerPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kLifeMs = 15000;
    static constexpr int kWidth = 330;

    // `lookups` is the connection the contact and past lookups run on; it
    // must outlive the window; the past is the agent's (`ucode`) and the
    // contact is looked up in `book`. `firstLine` is a message's first line (empty
    // for a call).
    CallerPopup(LookupConnection& lookups, const QString& ucode, const Statements::ContactBook& book, bool message,
                const QString& number, const QString& firstLine, QWidget* parent = nullptr);
    ~CallerPopup() override;

    QString number() const { return m_number; }
    // "호출정보로" can be pressed only while no call is up.
    void setCanFill(bool can);
    // Rings that no longer show, counted on this window ("이전 수신 2건 더"); 0 hides it.
    void setMore(int count);
    // The window that had the keyboard when this one came up: a platform that
    // activates every window it shows gives it straight back.
    void setReturnTo(QWidget* window) { m_returnTo = window; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* contactLabel() const { return m_contact; }
    QLabel* pastLabel() const { return m_past; }
    QPushButton* historyButton() const { return m_history; }
    QPushButton* fillButton() const { return m_fill; }
    QPushButton* closeButton() const { return m_close; }

signals:
    // "번호 이력": the number's whole history.
    void historyAsked(const QString& number);
    // "호출정보로": the number (and the contact, if known) into the customer panel.
    void fillAsked(const QString& number, const QString& name, const QString& group);
    // An answer changed what the window holds (and so its height).
    void contentChanged();
    // The window is being destroyed; sent while it is still a CallerPopup, so
    // guards to it can be compared safely (unlike QObject::destroyed).
    void going();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contactAnswered(bool ok);
    void pastAnswered(bool ok);
    void watchKeys(bool on);

    QString m_number;
    QString m_name;
    QString m_group;
    RecordSet* m_contactRows;
    RecordSet* m_pastRows;
    QLabel* m_title;
    QLabel* m_contact;
    QLabel* m_past;
    QLabel* m_more;
    QPushButton* m_history;
    QPushButton* m_fill;
    QPushButton* m_close;
    bool m_watching = false;
    QPointer<QWidget> m_returnTo;
};
