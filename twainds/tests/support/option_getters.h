// The access layer's option getters by name, for test doubles that answer them alike:
// QARN_TEST_OPTION_GETTERS(X) expands X(name) once for every get_option_id_<name> of
// ISaneInvoker, in the interface's order.
#ifndef QARN_TWAINDS_TESTS_OPTION_GETTERS_H
#define QARN_TWAINDS_TESTS_OPTION_GETTERS_H

// Nothing is put between the expansions, so X must yield a complete member definition by itself,
// and the use needs no semicolon. With override in X, a name the interface lacks fails to compile,
// and a pure virtual getter left out here keeps the class abstract; the unused entries are
// therefore needed like the rest. Each line but the last must end in its backslash, and a line
// comment inside the list would swallow the names after it. fake_invoker spells out its own list,
// so a new getter has to be added there too.
#define QARN_TEST_OPTION_GETTERS(X) \
    X(color_correction)             \
    X(unused_24)                    \
    X(is_multiout)                  \
    X(multiout_type)                \
    X(mode)                         \
    X(filter)                       \
    X(is_rid_multiout_red)          \
    X(is_rid_answer_sheet_red)      \
    X(is_erase_bkg)                 \
    X(bkg_color_range)              \
    X(sharpen)                      \
    X(is_rid_morr)                  \
    X(is_rid_grid)                  \
    X(is_err_extension)             \
    X(is_noise_optimize)            \
    X(noise_size)                   \
    X(paper)                        \
    X(is_custom_area)               \
    X(tl_x)                         \
    X(br_x)                         \
    X(tl_y)                         \
    X(br_y)                         \
    X(is_size_check)                \
    X(page)                         \
    X(blank_sensitivity)            \
    X(resolution)                   \
    X(image_quality)                \
    X(is_exchange)                  \
    X(is_split)                     \
    X(is_anti_skew)                 \
    X(is_custom_gamma)              \
    X(brightness)                   \
    X(contrast)                     \
    X(gamma)                        \
    X(is_erase_black_frame)         \
    X(is_dark_sample)               \
    X(text_threshold)               \
    X(anti_noise_level)             \
    X(margin)                       \
    X(bkg_fill_mode)                \
    X(is_anti_permeate)             \
    X(permeate_level)               \
    X(is_rid_hole)                  \
    X(search_hole_range)            \
    X(is_fill_color)                \
    X(is_ultrosonic)                \
    X(is_staple)                    \
    X(scan_mode)                    \
    X(scan_count)                   \
    X(direction)                    \
    X(is_rotate_bkg_180)            \
    X(is_check_dog_ear)             \
    X(dog_ear_size)                 \
    X(is_check_askew)               \
    X(askew_range)                  \
    X(threshold)                    \
    X(is_photo_mode)                \
    X(double_feed)                  \
    X(is_wait_scan)                 \
    X(feed_strength)                \
    X(time_to_sleep)                \
    X(is_auto_strength)             \
    X(feed_strength_value)          \
    X(reverse_bw)                   \
    X(negative)                     \
    X(is_rid_hole_l)                \
    X(search_hole_range_l)          \
    X(is_rid_hole_r)                \
    X(search_hole_range_r)          \
    X(is_rid_hole_t)                \
    X(search_hole_range_t)          \
    X(is_rid_hole_b)                \
    X(search_hole_range_b)          \
    X(fold_type)                    \
    X(discardblank)                 \
    X(is_lens_dirty)                \
    X(maxsize_collect_height)       \
    X(blank_edge_width)             \
    X(source)                       \
    X(shadow_correction)            \
    X(auto_contrast)                \
    X(auto_threshold)               \
    X(remove_line)                  \
    X(background_fill_color)        \
    X(background_fill_red)          \
    X(background_fill_green)        \
    X(background_fill_blue)         \
    X(ex_multiout_type)             \
    X(ex_color_mode)                \
    X(ex_color_mode_list)           \
    X(ex_sharpen)                   \
    X(ex_paper)                     \
    X(ex_paper_landscape)           \
    X(ex_paper_auto_size)           \
    X(ex_paper_max_size_crop)       \
    X(ex_text_direction)            \
    X(ex_duplex)                    \
    X(ex_fill_convex_polygon)       \
    X(ex_discard_blank_page)        \
    X(ex_discard_blank_receipt)     \
    X(ex_page_fold)                 \
    X(ex_color_drop)                \
    X(ex_color_enhance)             \
    X(ex_compression)               \
    X(ex_image_format)              \
    X(ex_serial_number)             \
    X(ex_wait_scan)                 \
    X(ex_hole_removal)              \
    X(ex_device_text)               \
    X(ex_sleep_level)               \
    X(ex_firmware_version)          \
    X(ex_ip_address)                \
    X(unused_135)

// Every getter answering -1: the scanner has no such option.
#define QARN_TEST_ABSENT_GETTER(name) \
    std::int32_t get_option_id_##name() override { return -1; }

#endif
