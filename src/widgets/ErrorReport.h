#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QWidget;

// An error a guarded step raises; its text is what the agent sees.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The application's default error report: a plain message box with the
// error's text. The current event ends; the program carries on.
void ReportError(QWidget* parent, const QString& text);

// Runs `step` and reports whatever it throws, so that no exception reaches
// Qt's event loop. False when the step threw.
bool RunGuarded(QWidget* parent, const std::function<void()>& step);
