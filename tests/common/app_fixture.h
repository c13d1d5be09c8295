#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh registry with every application registration, storage opened in a temporary folder and
// the logger's cache readable, as the start sequence leaves them before the first screen.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every cached log line so far.
    QStringList logLines() const;
    // Whether some cached line contains the text.
    bool logged(const QString& text) const;

    QTemporaryDir dataDir;
};
