// Keeps the family objects the scanner manager makes while it is alive, so that a test that
// opens a scanner through the driver's exports can look at the family object behind it.
#pragma once

#include "scanner/lumo_scanner.h"

namespace qarn::test {

class family_capture {
public:
    family_capture();   // puts the capturing factory in (one capture at a time)
    ~family_capture();  // puts the previous factory back
    family_capture(const family_capture&) = delete;
    family_capture& operator=(const family_capture&) = delete;
    // The object made last; null before the first open.
    lumo_scanner* last() const;
};

}  // namespace qarn::test
