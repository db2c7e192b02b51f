// SANE option descriptors built from the driver's option schema objects, and the fixed option
// ids that name options independently of their place in a device's schema.
#pragma once

#include <sane/sane.h>

#include <map>
#include <string>
#include <vector>

namespace qarn::sane::gb {
class json_doc;
}

namespace qarn::sane {

struct device_record;

// A descriptor whose texts and constraint are separate heap blocks owned by it.
SANE_Option_Descriptor* new_descriptor();
void free_descriptor_contents(SANE_Option_Descriptor* d);
void free_descriptor(SANE_Option_Descriptor* d);
// Frees the contents of `target` and moves those of `source` into it; `source` is freed.
void move_descriptor(SANE_Option_Descriptor* target, SANE_Option_Descriptor* source);
// Gives `target` the contents of `fresh` (which is freed) without freeing anything a caller
// may still hold: a text or constraint that did not change keeps its old block, a changed one's
// old block goes to `retired`, to be freed when the device closes.
void refresh_descriptor(SANE_Option_Descriptor* target, SANE_Option_Descriptor* fresh,
                        std::vector<void*>& retired);
// Moves a descriptor that is no longer served, with its texts and constraint, to `retired`.
void retire_descriptor(SANE_Option_Descriptor* d, std::vector<void*>& retired);
char* copy_text(const std::string& text);

// The descriptor of one option, or null for a missing or unknown "type". With a device, the
// option's dependencies are registered there.
SANE_Option_Descriptor* build_option_descriptor(device_record* device, const std::string& name,
                                                const gb::json_doc& json);

// Holds a value in SANE form to the descriptor's constraint: a word outside its range is
// clamped to it, a word not in its list becomes the nearest one (both
// add SANE_INFO_INEXACT to *info); a text not in its list is refused with SANE_STATUS_INVAL
// (one that differs from an item only in letter case becomes that item).
int constrain_value(const SANE_Option_Descriptor* d, void* value, SANE_Int* info);

// The fixed id of an option name (0 when the name has none); with a map, enters id -> number.
int option_fixed_id_by_name(const std::string& name, int sane_number, std::map<int, int>* fixed_ids,
                            int* fixed_id);

}  // namespace qarn::sane
