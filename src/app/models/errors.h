#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

// A failure the backend services raise themselves when an answer leaves them nothing to go on.
class ApiUnknownError : public std::exception {
public:
    explicit ApiUnknownError(QString text);
    // "Unknown error: " + the text as a quoted string literal.
    const char* what() const noexcept override { return form_.c_str(); }
    QString toString() const { return QString::fromStdString(form_); }

    QString text;

private:
    std::string form_;
};

// The subscribe task did not bring the order context.
class FailedSubscribeError : public std::exception {
public:
    explicit FailedSubscribeError(std::optional<QString> message = std::nullopt);
    // "FailedSubscribeError", or "FailedSubscribeError: " + the message as a quoted string literal.
    const char* what() const noexcept override { return form_.c_str(); }
    QString toString() const { return QString::fromStdString(form_); }

    std::optional<QString> message;

private:
    std::string form_;
};

// The pairing was forgotten (unpaired) while a step of it was under way: the step stops and leaves
// nothing behind. Not a failure to show or to retry.
class PairingForgottenError : public std::exception {
public:
    const char* what() const noexcept override { return "the pairing was forgotten while the step ran"; }
};
