#pragma once

#include <QValidator>

// Makes a QLineEdit keep only the first line of pasted or inserted text, as a
// Windows edit box does; QLineEdit on its own keeps the line breaks.
class SingleLineValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
