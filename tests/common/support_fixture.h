#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh registry with the support library's registrations (logging included), storage opened in a
// temporary folder and the logger's cache readable. The application fixture adds its own
// registrations on top.
class SupportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every cached log line so far.
    QStringList logLines() const;
    // Whether some cached line contains the text.
    bool logged(const QString& text) const;

    QTemporaryDir dataDir;

private:
    // The registrations under test; the support library's alone here.
    virtual void registerAll();
};
