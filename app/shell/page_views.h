// The page widgets the shell shows: the page list, the page grid, the single-page viewer and
// the full-screen view.
#ifndef QARN_APP_SHELL_PAGE_VIEWS_H
#define QARN_APP_SHELL_PAGE_VIEWS_H

#include "fragment/lumo_fragment.h"
#include "fullscreen/dialog_full_screen.h"
#include "pagelist/lumo_thumbnail.h"
#include "viewer/lumo_viewer.h"

#endif
