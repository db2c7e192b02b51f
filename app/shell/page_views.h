// The page widgets the shell shows: the page list, the page grid and the single-page viewer.
#ifndef QARN_APP_SHELL_PAGE_VIEWS_H
#define QARN_APP_SHELL_PAGE_VIEWS_H

#include "fragment/lumo_fragment.h"
#include "pagelist/lumo_thumbnail.h"
#include "viewer/lumo_viewer.h"

#endif
