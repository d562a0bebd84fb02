#pragma once
// Unloads every language of gTextDatabase when it goes, so that the next test can load its own
// (a language loads once per database). Only for a test that found the database empty: it puts
// back that empty state. Header only: the kit library does not link the text database.

#include "source/sharedNetwork/TextDatabase.h"

class ScopedTextDatabase final
{
public:
    ScopedTextDatabase() = default;
    ~ScopedTextDatabase() { gTextDatabase.UnloadAll(); }
    ScopedTextDatabase(const ScopedTextDatabase&) = delete;
    ScopedTextDatabase& operator=(const ScopedTextDatabase&) = delete;
};
