#pragma once

#include "common/support_fixture.h"

// A fresh registry with every application registration, storage opened in a temporary folder and
// the logger's cache readable, as the start sequence leaves them before the first screen.
class AppFixture : public SupportFixture {
protected:
    void TearDown() override;

private:
    void registerAll() override;
};
