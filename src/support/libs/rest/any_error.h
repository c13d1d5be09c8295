#pragma once

#include <QString>
#include <exception>

// Any failure object the request framework passes to handlers: a caught exception, or a plain
// text (the framework's own "Was Skip").
class AnyError {
public:
    AnyError() = default;
    explicit AnyError(std::exception_ptr error)
        : error_(std::move(error)) {}
    static AnyError fromText(const QString& text) {
        AnyError error;
        error.text_ = text;
        return error;
    }

    bool isText() const { return !error_; }
    const std::exception_ptr& exception() const { return error_; }

    // The error's text form.
    QString text() const;
    // The name of the error's type ("HttpException", "std::runtime_error"); "String" for a text.
    QString typeName() const;

    // The error as E, or nullptr when it is something else.
    template <typename E> const E* as() const {
        if (!error_)
            return nullptr;
        try {
            std::rethrow_exception(error_);
        } catch (const E& e) {
            return &e; // the exception object lives as long as error_ refers to it
        } catch (...) {
            return nullptr;
        }
    }

private:
    std::exception_ptr error_;
    QString text_;
};
