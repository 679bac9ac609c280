/*
 * Turns exceptions from a guarded step into one message box through the platform, with AppError's
 * own text shown as is and any other exception given a fixed Korean sentence.
 */
#include "widgets/ErrorReport.h"

#include "platform/Platform.h"

// The base gets a std::string copy so what() works; text() keeps the exact QString.
AppError::AppError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

void ReportError(QWidget* parent, const QString& text) {
    Platform::instance().showMessage(parent, text);
}

bool RunGuarded(QWidget* parent, const std::function<void()>& step) {
    try {
        // AppError derives from std::runtime_error, so its clause must come before the
        // std::exception one or its text would get the generic wrapping.
        step();
        return true;
    } catch (const AppError& error) {
        ReportError(parent, error.text());
    } catch (const std::exception& error) {
        // The library's own words (English) follow a Korean sentence.
        ReportError(
            parent,
            QStringLiteral("처리 중 오류가 발생하였습니다.\n(%1)").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        ReportError(parent, QStringLiteral("알 수 없는 오류가 발생하였습니다."));
    }
    return false;
}
