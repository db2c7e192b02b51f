// One page through the scanner: raw packets from the family's reading loop, the memory limit,
// the raw queue, assembling and decoding on the image thread, the pipeline, and the finished
// images handed to the event callback or queued for the caller to read.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "api/status/status_codes.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/image_codecs.h"
#include "api/util/text_services.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/decode/png_decoder.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/option_values.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace {

// Shared by pipeline_ok() and process_decoded(): neither this result nor status_blank_discarded
// counts as a failure, so the scan goes on after both.
constexpr uint32_t status_no_paper_yet = 283;  // the pipeline's "go on" result
constexpr uint32_t status_blank_discarded = 285;

// Judges the results of loading and decoding. process_decoded() compares the codes itself, because
// a discarded blank page also has to set a flag there.
bool pipeline_ok(uint32_t r) {
    return r == 0 || r == status_no_paper_yet || r == status_blank_discarded;
}

// Writes every byte of the buffer, in the pieces it gives out.
// Writes the buffer's bytes to `f`; true when every byte went out.
bool write_bytes(tiny_buffer& buffer, FILE* f) {
    bool ok = true;
    for (uint64_t offset = 0; offset < buffer.size() && ok;) {
        uint64_t length = buffer.size() - offset;
        // `length` goes in as the number of bytes left and comes back as the size of the piece at
        // `p`, so a buffer that gives itself out in parts is written part by part.
        const uint8_t* p = buffer.data(offset, &length);
        if (!p || length == 0) break;
        ok = std::fwrite(p, 1, length, f) == length;
        offset += length;
    }
    return ok;
}

bool write_buffer(tiny_buffer& buffer, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = write_bytes(buffer, f);
    // fclose() stands first in the condition so that the file is closed even after a failed write.
    // Its own result counts too, since buffered bytes may reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// A new private file in `folder` named `stem` + `extension`, with a counter added when the name
// is taken: a dump never replaces another file, nor follows a link planted in the folder.
FILE* create_dump_file(const std::string& folder, const std::string& stem, const char* extension,
                       std::string& path) {
    // The names tried are stem.jpg, stem-1.jpg and so on up to stem-99.jpg for the extension
    // ".jpg". `path` is left holding the name of the file that was opened, which the callers need
    // for their messages and for removing a partial file.
    for (int n = 0; n < 100; ++n) {
        path = folder + stem + (n ? "-" + std::to_string(n) : std::string()) + extension;
        if (FILE* f = open_private_file(path)) return f;
        // Another name helps only when this one is taken. Any other error, such as a missing
        // folder or a full disk, would meet the next name as well. This relies on
        // open_private_file() leaving errno as the failed open set it.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// Guards the counter below. Generated ids start at 0x80000000 and so have the top bit set, which
// keeps them apart from the small ids that final images take from the USB packet count.
std::mutex image_id_lock;
uint32_t image_id_counter = 0x80000000u;

}  // namespace

// With `none` the answer is -1, the value that stands for "no image" in last_image_id_, and the
// counter does not move. Otherwise the value comes back as a negative int32_t, which
// process_decoded() casts back to unsigned.
int32_t next_image_id(bool none) {
    if (none) return -1;
    std::lock_guard<std::mutex> lock(image_id_lock);
    return int32_t(image_id_counter++);
}

// The next generated id is 0x80000000 again, so ids given out before this call will repeat after
// it.
void reset_image_ids() {
    std::lock_guard<std::mutex> lock(image_id_lock);
    image_id_counter = 0x80000000u;
}

// Gives either 0 with the buffer in `out`, or the memory error with `out` empty. The running
// number passed along is the packet count for USB data and the final image count for pipeline
// output.
uint32_t lumo_scanner::create_buffer(std::shared_ptr<tiny_buffer>& out, uint32_t size,
                                     bool usb_data, bool force_file, bool memory_only) {
    const char* prefix = usb_data ? "usb" : "imgp";
    const char* extension = usb_data ? "jpg" : "dat";
    const uint32_t index = usb_data ? uint32_t(usb_packet_count_) : final_count_;
    try {
        out = std::make_shared<tiny_buffer>(size, temp_folder_.c_str(), prefix, extension, index,
                                            force_file, memory_only);
    } catch (const std::exception&) {
        out.reset();
    }
    // One byte is enough for the probe: a constructor that did not throw is not taken as proof of
    // memory, so the first byte is asked for as well. A buffer of size zero has no byte to ask for
    // and skips the probe.
    uint64_t length = 1;
    if (size != 0 && (!out || !out->data(0, &length))) {
        out.reset();
        driver_log(log_level::error, "Can't aquire enough memory, working must be stopped!");
        std::string text = scanner_text(56958, "内存不足或内存分配失败");
        uint32_t value = SCANNER_ERR_INSUFFICIENT_MEMORY;
        // The text and the value are locals of this block, so the pointers handed to the callback
        // are good only until it returns.
        event_callback_(this, SCANNER_EVENT_ERROR_TEXT, &text[0], &value, nullptr);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    return 0;
}

// In asynchronous transfer finished images go to the callback, so only the raw packets are
// counted, weighted by ten: 30 MB of raw data gives 300. Otherwise the estimate is the raw queue
// plus the finished images not read yet, both unweighted.
double lumo_scanner::memory_estimate_mb() {
    const double raw = double(raw_queue_.total_bytes()) / 1024 / 1024;
    if (async_transfer_) return raw * 10;
    return raw + double(final_images_.total_bytes()) / 1024 / 1024;
}

// Takes one packet from the reading loop, holds that loop back while memory or the raw queue is
// full, then queues the packet and wakes the image thread. The waits have a limit and a cancel
// cuts them short, but the packet is queued after them in any case.
uint32_t lumo_scanner::on_usb_packet(const std::shared_ptr<tiny_buffer>& packet) {
    if (!packet) return SCANNER_ERR_INVALID_PARAMETER;
    if (user_cancelled_) qarn::current_clock().sleep_ms(0);
    // All three conditions are needed: an empty packet that has its header flag set is not the end
    // of the scan but may close a sheet sent in several packets, see handle_packet().
    const bool end = packet->size() == 0 && !packet->header_flag() &&
                     packet->image_header()->image_index() == packet_header::end_of_scan_index;
    if (end) {
        driver_log(log_level::info, "USB ending-packet received! Scan completed, status: %d",
                   int(packet->result()));
    } else {
        // Raised before its first use below, so the dump name and the queue index both carry this
        // packet's own number. The end packet is not counted and is queued under the number of the
        // last data packet.
        ++usb_packet_count_;
        driver_log(log_level::debug,
                   "Get image data from USB, USB packet count: %d, size: %u bytes, result: %d.",
                   int(usb_packet_count_), unsigned(packet->size()), int(packet->result()));
        // A double-fed sheet under a handling that stops: the device stops before the family
        // lets the sheet go, so that the sheets after it stay in the feeder.
        if (stops_at_double_feed(packet->result())) {
            driver_log(log_level::warning, "Double-fed sheet: the scan stops here.");
            stop_scan();
        }
        // The lowest bit of dump_flags_ asks for the raw packets: the seventh goes to 007_usb.jpg.
        // The result of the write is not looked at, so a dump that fails does not disturb the
        // scan.
        if ((dump_flags_ & 1) && !is_t86_model(model_code_)) {
            char name[32];
            std::snprintf(name, sizeof name, "%03u_usb.jpg", unsigned(usb_packet_count_));
            write_buffer(*packet, dump_folder_ + "/" + name);
        }
    }
    // This has to succeed before the packet is queued; on failure the packet never reaches the
    // image thread and the caller gets the error.
    if (!packet->reload()) {
        driver_log(log_level::error, "USB packet(%04d) swap failed.", int(usb_packet_count_));
        return SCANNER_ERR_OPEN_FILE_FAILED;
    }
    // The T86 models pass neither the memory wait nor the wait for room in the raw queue.
    if (!is_t86_model(model_code_)) {
        qarn::driver_clock& clock = qarn::current_clock();
        // With this setting each packet, the end packet too, first waits 30 seconds before the
        // memory is measured at all.
        if (wait_mem_seconds_ == 0xFFFFFFFFu) clock.sleep_ms(30000);
        const double first = memory_estimate_mb();
        double now = first;
        if (first >= memory_size_) {
            // The wait runs in steps of 500 ms: 30 seconds give 30 * 1000 / 500 = 60 steps. Being
            // a do loop it waits one step even when the limit is zero.
            const uint32_t limit = wait_mem_seconds_ * 1000u / 500u;
            uint32_t steps = 0;
            do {
                if (steps == 0)
                    driver_log(log_level::warning,
                               "Memory Usage is Too big:%f ,Please wait -_- ...", first);
                clock.sleep_ms(500);
                ++steps;
                // Any fall below the first reading ends the wait, not just a fall below the limit.
                // With a limit of 800 and a first reading of 1000, a reading of 990 lets the
                // packet through, with the warning below.
                now = memory_estimate_mb();
            } while (now >= first && now >= memory_size_ && !user_cancelled_ && steps < limit);
            if (now >= memory_size_ && !user_cancelled_)
                driver_log(log_level::warning,
                           "Warning: memory usage(%.2fMB) maybe leading exception!", now);
        }
        // Only a few sides wait for the pipeline: the device keeps the rest until it has
        // room, so what the road holds does not grow with the feed (the byte cap stays the
        // upper bound for the finished images the client has not read).
        const uint64_t give_up = clock.now_ms() + uint64_t(wait_mem_seconds_) * 1000u;
        // The end packet never waits here. The deadline is taken after the memory wait, so the two
        // waits can add up to about twice wait_mem_seconds_.
        while (!end && raw_queue_.size() >= raw_packets_in_flight() && !user_cancelled_ &&
               clock.now_ms() < give_up) {
            // The queue shrinks only when the image thread takes from it, so a thread found
            // waiting is woken again rather than leaving both sides waiting for each other.
            if (is_image_thread_idle()) image_event_.trigger();
            clock.sleep_ms(2);
        }
    }
    // The packet count stored here comes back as `index` in handle_packet() and becomes the id of
    // the first final image made from the packet.
    raw_queue_.put(packet->size(), int32_t(usb_packet_count_), packet);
    if (is_image_thread_idle()) {
        image_event_.trigger();
        qarn::current_clock().sleep_ms(1);
    }
    // The event carries the packet's size in bytes. For family codes 4 and 5 it is sent at the odd
    // counts 1, 3, 5 and so on, so two packets make one event; the end packet sends none.
    if (!end && ((family_code_ != 4 && family_code_ != 5) || (usb_packet_count_ & 1))) {
        uint32_t value = uint32_t(packet->size());
        event_callback_(this, SCANNER_EVENT_USB_PACKET, nullptr, &value, nullptr);
    }
    return 0;
}

// Decodes one packet's bytes through the JPEG converter; 274 when the JPEG could not be read.
uint32_t lumo_scanner::decode_packet(tiny_buffer& packet, FILE* target) {
    // The converter has no return value, so it reports a chunk it could not decode through this
    // flag, which is read once packet.decode() has returned.
    bool failed = false;
    // Found before decoding starts, so the folder is created even for a packet that decodes well.
    // An empty name means that bad chunks are not kept on disk.
    const std::string failed_folder = failed_image_folder();
    // Its buffer serves every chunk of the packet: each image is let go before the next.
    jpeg_side_decoder jpeg;
    pixel_converter jpeg_packet_decoder = [&failed, &jpeg, failed_folder](
                                              const uint8_t* chunk, uint64_t length, uint32_t,
                                              uint32_t channels, const pixel_sink& sink) {
        cv::Mat image;
        // The format is told from the chunk's own bytes, not from the header. What is neither JPEG
        // nor PNG goes to the general decoder, and three channels ask for colour, any other number
        // for gray.
        if (jpeg_side_decoder::looks_like_jpeg(chunk, size_t(length))) {
            jpeg.decode(chunk, size_t(length), channels == 3, 0, image);
        } else if (looks_like_png(chunk, size_t(length))) {
            image = decode_png(chunk, size_t(length), channels == 3);
        } else {
            std::vector<uint8_t> bytes(chunk, chunk + length);
            image = decode_image(bytes, channels == 3 ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
        }
        if (image.empty()) {
            // Nothing is passed to the sink for this chunk. Its bytes are kept under the time in
            // seconds, so a second failure within the same second gets the "-1" that
            // create_dump_file() adds.
            failed = true;
            std::string path;
            FILE* f = failed_folder.empty()
                          ? nullptr
                          : create_dump_file(failed_folder,
                                             "decode_" + std::to_string(std::time(nullptr)), ".jpg",
                                             path);
            if (!f) {
                driver_log(log_level::error, "Decode failed image could not be saved.");
                return;
            }
            const bool written = std::fwrite(chunk, 1, length, f) == length;
            // The file is closed whether or not the write went well, and one that is incomplete is
            // removed, so the folder holds whole chunks only.
            if (std::fclose(f) != 0 || !written) {
                ::unlink(path.c_str());
                driver_log(log_level::error, "Decode failed image could not be saved to: %s",
                           path.c_str());
                return;
            }
            driver_log(log_level::error, "Decode failed image save to: %s", path.c_str());
            return;
        }
        // The sink takes one block without gaps between the rows. A matrix with row padding is
        // copied into a dense one first, or the length passed below would not match the bytes.
        if (!image.isContinuous()) image = image.clone();
        sink(image.data, uint64_t(image.total()) * image.elemSize(), image.cols);
    };
    // Compressed chunks are zip archives, and each entry goes to the sink as a block of its own,
    // in the order read. Other chunks pass through as they are.
    chunk_decompressor zip_packet_unpacker = [](const uint8_t* chunk, uint64_t length,
                                                uint32_t compression, const block_sink& sink) {
        if (compression != packet_header::compression_compressed) {
            sink(chunk, length);
            return;
        }
        for (const auto& entry : read_zip_entries(chunk, length)) sink(entry.data(), entry.size());
    };
    const uint32_t r = packet.decode(jpeg_packet_decoder, zip_packet_unpacker, true, target);
    // Checked before `r`, so a chunk that could not be decoded is reported as damaged data
    // whatever decode() itself returned.
    if (failed) return SCANNER_ERR_DATA_DAMAGED;
    return r;
}

// Image thread side of the queue. `pending` is the sheet being put together from several packets:
// the first one opens it, later ones add their rows, and the one with the header flag closes it.
// It belongs to the caller and must be kept between calls. The answer is false when the pipeline
// could not be created, when decoding or completing failed, or when processing says so.
bool lumo_scanner::handle_packet(std::shared_ptr<tiny_buffer> packet, int32_t index,
                                 std::shared_ptr<tiny_buffer>& pending) {
    if (!packet->reload()) {
        driver_log(log_level::error, "[thread_handle_image_process]: Reload USB data '%s' failed!",
                   packet->file_path().c_str());
        return true;
    }
    // Created with the first packet that gets here and used again for those after it. Without a
    // pipeline no packet can be handled, so the failure is recorded as the thread's status and as
    // the scan's error before the stop.
    if (!pipeline_) {
        pipeline_ = pipeline_calls_->create(model_code_, isx86_Advan_);
        if (!pipeline_) {
            driver_log(log_level::error,
                       "[thread_handle_image_process]: Get Image Process is NULL, pid is %d.",
                       int(model_code_));
            image_thread_status_ = SCANNER_ERR_IMAGE_PROC_FATAL;
            image_process_error_ = SCANNER_ERR_IMAGE_PROC_FATAL;
            stop_scan();
            return false;
        }
    }
    if (!pending) {
        // With no sheet open, a packet that carries its header is a complete image, and an empty
        // one has nothing to gather; both go straight on. Anything else opens a new sheet.
        if (packet->size() == 0 || packet->header_flag())
            return process_now(std::move(packet), index);
        pending = packet;
        // The opening packet is itself the sheet and is decoded without a target; the packets that
        // follow are decoded into its file.
        const uint32_t r = decode_packet(*pending, nullptr);
        if (r != 0) {
            // A sheet that failed must not stay pending, or the next packet would be added to it.
            pending.reset();
            fail_pass(r);
            return false;
        }
        return true;
    }
    // The closing packet may be empty and bring just the header, in which case there are no rows
    // to add.
    if (packet->size() != 0) {
        const uint32_t r = decode_packet(*packet, pending->file());
        if (r != 0) {
            pending.reset();
            fail_pass(r);
            return false;
        }
    }
    if (!packet->header_flag()) return true;
    // The sheet takes the header of its last packet. The type is changed in the copy because the
    // gathered bytes are decoded by now, and image_process() then wraps them as pixel rows instead
    // of loading and decoding them again.
    packet_header h = *packet->image_header();
    h.set_image_type(packet_header::type_pixel_rows);
    pending->set_image_header(&h);
    const uint32_t r = pending->complete();
    // Moved out before the result is looked at, so `pending` is empty on both ways out and the
    // next packet starts a new sheet.
    std::shared_ptr<tiny_buffer> whole = std::move(pending);
    pending.reset();
    if (r != 0) {
        fail_pass(r);
        return false;
    }
    return process_now(std::move(whole), index);
}

// Packets the device marked double-fed carry 1.
bool lumo_scanner::stops_at_double_feed(uint32_t packet_result) const {
    return packet_result == 1 && !option_values::double_feed_goes_on(int(double_feed_));
}

// Lets a packet through to the pipeline when the device reported no error, or when it was marked
// double-fed and the handling has the bit of value 2: a setting of 2 or 3 passes, 1 does not.
// Other packets are logged and dropped, and the thread goes on.
bool lumo_scanner::process_now(std::shared_ptr<tiny_buffer> packet, int32_t index) {
    const uint32_t result = packet->result();
    // A double-fed sheet whose image is dropped ends the scan with the double feed, which the
    // caller must hear of; one whose image is kept ends it as the handling chosen says.
    if (stops_at_double_feed(result) &&
        !option_values::double_feed_keeps_image(int(double_feed_))) {
        uint32_t none = 0;
        // Set only while no error is recorded, so an earlier failure stays the one that is
        // reported.
        image_process_error_.compare_exchange_strong(none, SCANNER_ERR_DEVICE_DOUBLE_FEEDING);
    }
    if (packet->size() != 0 && (result == 0 || (result == 1 && (double_feed_ & 2))))
        return image_process(std::move(packet), index);
    const packet_header* h = packet->image_header();
    driver_log(log_level::info,
               "[thread_handle_image_process]: Discard image for statu = %d (double handle: %d), "
               "(%u * %u * %u) = %u bytes",
               int(result), int(double_feed_), h->width(), h->lines, h->channels(),
               unsigned(packet->size()));
    return true;
}

// Leaves the table empty and the count zero when no custom gamma is set; the caller then passes a
// null table. The offsets used reach up to byte 1311 of gamma_table_, so it must hold at least
// 1312 bytes.
void lumo_scanner::build_gamma_for_pipeline(std::vector<uint8_t>& table, uint32_t& count) {
    table.clear();
    count = 0;
    if (!custom_gamma_) return;
    const uint8_t* g = gamma_table_.data();
    if (image_params_.pixtype != 0 && image_params_.pixtype != 1) {
        const uint8_t* all = g + 288;
        const uint8_t* p = g + 1056;
        const uint8_t* q = g + 800;
        const uint8_t* s = g + 544;
        table.resize(768);
        for (int i = 0; i < 256; ++i) {
            // Each channel's own curve is applied first and the common one to its result. If p[10]
            // is 20 and all[20] is 25, then table[30] is 25. The three channels lie interleaved,
            // which makes 256 * 3 = 768 bytes.
            table[i * 3] = all[p[i]];
            table[i * 3 + 1] = all[q[i]];
            table[i * 3 + 2] = all[s[i]];
        }
        count = 768;
    } else {
        // Pixel types 0 and 1 use a single curve, the 256 bytes from offset 32 on.
        table.assign(g + 32, g + 288);
        count = 256;
    }
}

// Runs one packet or gathered sheet through the pipeline and queues its final images. Failures are
// left in image_process_error_ and the scan is stopped; the return value alone does not tell them,
// since several of these paths answer true.
bool lumo_scanner::image_process(std::shared_ptr<tiny_buffer> packet, int32_t index) {
    if (!packet || !pipeline_) {
        driver_log(log_level::error,
                   "Process image %d fatal: data is empty or image-process object is not "
                   "initialized, stop scanning ...",
                   int(index));
        image_process_error_ = SCANNER_ERR_DATA_DAMAGED;
        stop_scan();
        return false;
    }
    // Once an error stands, later packets are counted and dropped, so the raw queue still drains
    // while the scan comes to its stop.
    if (image_process_error_) {
        ++images_after_failure_;
        stop_scan();
        return true;
    }
    pipeline_settings settings;
    fill_pipeline_settings(settings);
    // Counted once for each packet and not for each side, so the sides of one sheet share the
    // number that dump_stage_images() puts into its file names.
    ++dump_index_;
    pipeline_calls_->set_dump_info(pipeline_, dump_flags_, dump_folder_, dump_index_);
    // The pipeline outlives the packet, so options, parameters, callback and gamma are handed over
    // again each time, before it gets the image.
    pipeline_calls_->set_option_map(pipeline_, pipeline_options_);
    pipeline_calls_->set_params(pipeline_, image_params_, settings, threshold_);
    pipeline_calls_->set_callback(pipeline_, image_process_callback_);
    std::vector<uint8_t> gamma;
    uint32_t gamma_count = 0;
    build_gamma_for_pipeline(gamma, gamma_count);
    pipeline_calls_->set_gamma_table(pipeline_, gamma.empty() ? nullptr : gamma.data(),
                                     gamma_count);

    // Copied out because the packet may be released below while its sides are still being
    // processed. `header` refers into the packet and must not be used after that release.
    const uint32_t packet_result = packet->result();
    const packet_header& header = *packet->image_header();
    if (packet->image_type() == packet_header::type_pixel_rows) {
        uint64_t length = packet->size();
        uint8_t* data = packet->data(0, &length);
        const int channels = header.channels() == 3 ? 3 : 1;
        const uint64_t width = header.width();
        // The rows are used in place, so the buffer has to give out the whole image as one piece;
        // a shorter piece counts as damaged. The check for a zero width also protects the division
        // below.
        if (!data || length < packet->size() || width == 0) {
            image_process_error_ = SCANNER_ERR_DATA_DAMAGED;
            stop_scan();
            return true;
        }
        // A colour image 2480 pixels wide has 7440 bytes a row, so 26040000 bytes give 3500 rows.
        // An incomplete row at the end is left out.
        const int rows = int(packet->size() / (uint64_t(channels) * width));
        // The matrix refers to the packet's memory without copying it, so on this path the packet
        // is kept until the function returns.
        std::vector<cv::Mat> images{cv::Mat(rows, int(width), CV_8UC(channels), data)};
        pipeline_calls_->set_images(pipeline_, images, image_params_, header);
    } else {
        uint32_t r = pipeline_calls_->load_buffer(pipeline_, *packet);
        if (!pipeline_ok(r)) {
            driver_log(log_level::error, "Image process load_buffer failed, stop scanning.");
        } else {
            r = pipeline_calls_->decode(pipeline_);
            if (!pipeline_ok(r))
                driver_log(log_level::error, "Image process decode failed, stop scanning.");
        }
        if (!pipeline_ok(r)) {
            image_process_error_ = r;
            stop_scan();
            return true;
        }
        // The pipeline holds its own copy now: a sheet of raw rows goes before its sides are
        // processed, so it is not held twice while the next sheet arrives.
        if (releases_raw_after_intake()) packet.reset();
    }
    if (dump_flags_ & 1) dump_callback_(this, pipeline_, "decode");

    // A sheet whose sides go through the pipeline one at a time: each side's final images are
    // queued before the next side is decoded, and that one waits for room as a sheet does.
    for (int32_t id = index;; id = -1) {
        // The first side carries the packet's index as its id. Later sides get -1, which makes
        // process_decoded() take generated ids for them.
        bool reached_finals = false;
        if (!process_decoded(packet_result, id, reached_finals)) return false;
        // The side ended in dynamic correction without final images, so there is no further side
        // to fetch and after_image() is left out.
        if (!reached_finals) return true;
        if (!pipeline_calls_->has_next_side || !pipeline_calls_->has_next_side(pipeline_)) break;
        wait_for_final_room();
        const uint32_t next = pipeline_calls_->next_side(pipeline_);
        // Here the missing data just means that the sheet has no more sides: the loop ends as
        // normal and after_image() still runs.
        if (next == SCANNER_ERR_NO_DATA) break;
        if (next != 0) {
            // The sheet's later side is lost: the scan ends at it.
            driver_log(log_level::error, "Image process decode failed, stop scanning.");
            image_process_error_ = next;
            stop_scan();
            return true;
        }
    }
    after_image();
    return true;
}

// Takes the decoded side through processing, the checks and the final images. False means a
// failure that has already stopped the scan. True without `reached_finals` means that dynamic
// correction took the sheet and queued nothing.
bool lumo_scanner::process_decoded(uint32_t packet_result, int32_t index, bool& reached_finals) {
    const uint32_t result = pipeline_calls_->process(
        pipeline_, distortion_result_.empty() ? nullptr : distortion_result_.data(),
        uint32_t(distortion_result_.size()), 0);
    if (image_process_callback_) {
        if (low_pc_) image_process_callback_("low_pc", result);
        if (result == status_blank_discarded) image_process_callback_("discard_blank", result);
    }
    if (result == status_blank_discarded) {
        // A blank page is no failure and does not return here: the steps below run as for any page
        // and queue whatever final images the pipeline still gives.
        blank_discarded_ = true;
    } else if (result != 0 && result != status_no_paper_yet) {
        image_process_error_ = result;
        driver_log(log_level::error, "Image process  failed, stop scanning, ret is: %s",
                   lumo_scanner_err_description(int(result)));
        stop_scan();
        return false;
    }

    // The buffer holds three doubles in bytes 0 to 23 and two flags in bytes 24 and 25, so it must
    // have at least 26 bytes when it is not empty. memcpy reads the doubles without needing the
    // buffer to be aligned.
    if (!distortion_result_.empty()) {
        double values[3];
        std::memcpy(values, distortion_result_.data(), sizeof values);
        distortion_h_ = values[0];
        distortion_w_ = values[1];
        distortion_value_ = values[2];
        const bool shaking = distortion_result_[24] != 0;
        const bool distorted = distortion_result_[25] != 0;
        // Clearing the buffer makes this a single measurement: the next side passes a null pointer
        // and skips this block.
        distortion_result_.clear();
        distortion_test_ = 0;
        if (shaking_check_ && shaking) {
            driver_log(log_level::error, "Detected image exists shaking error.");
            // There is no stop at this point: the side still goes on to its final images, and the
            // next packet finds the error in image_process() and stops the scan there.
            image_process_error_ = SCANNER_ERR_IMAGE_SHAKING;
        }
        if (distorted) driver_log(log_level::warning, "Detected image distortion error.");
        driver_log(log_level::info,
                   "Detected distortion value: h: %f, w: %f, distortion val is: %f, dpi is: %d",
                   distortion_h_, distortion_w_, distortion_value_, int(resolution_));
    }

    if (dynamic_correction_requested_) {
        const uint32_t r = run_dynamic_correction();
        if (r != 0) {
            // status_no_paper_yet leaves the error unset, so the correction can go on with the
            // next sheet. In both cases `reached_finals` stays false.
            if (r != status_no_paper_yet) image_process_error_ = r;
            return true;
        }
        // Success is reported through the error value as well, so packets after this sheet are
        // dropped by image_process(). The images of this sheet are still queued below.
        image_process_error_ = SCANNER_ERR_IMAGE_CORRECTION_FINISHED;
    }

    pipeline_calls_->finish(pipeline_);
    if (dump_flags_ & 2) dump_callback_(this, pipeline_, "final");

    // The pipeline does not say how many images there are; the first call that does not return 0
    // ends the loop. That may be the very first one, and the side still counts as finished.
    for (int n = 0;; ++n) {
        imgproc_final_image image;
        const uint8_t* data = nullptr;
        if (pipeline_calls_->get_final_image(pipeline_, image, &data, n) != 0) break;
        driver_log(log_level::info, "Final picture %d (%d * %d * %d) with %u bytes!", n,
                   int(image.width), int(image.height), int(image.bits * image.channels),
                   unsigned(image.total_bytes));
        if (!data) {
            status_ = SCANNER_ERR_NO_DATA;
            image_process_error_ = SCANNER_ERR_NO_DATA;
            driver_log(log_level::error,
                       "Process image %d fatal: image data is empty! stop scanning ...",
                       int(index));
            stop_scan();
            return false;
        }
        // The packet's result goes into the status field, so a double-feed mark reaches each final
        // image of the sheet. The id, zero here, is filled in by save_final_image().
        final_image_info info{
            image.width,          image.height,  image.bits,        image.channels,
            image.bytes_per_line, packet_result, image.total_bytes, 0};
        // The pipeline hands its buffer on when nothing else shares it.
        std::shared_ptr<uint8_t> owned;
        if (pipeline_calls_->take_final_image &&
            pipeline_calls_->take_final_image(pipeline_, n, owned) != 0)
            owned.reset();
        // The handed-over buffer is used only when it starts at the very address get_final_image()
        // gave. Otherwise it is let go and save_final_image() copies from `data`.
        if (owned && owned.get() != data) owned.reset();
        uint32_t id;
        // Only the first image of the first side keeps the packet's number. Packet 5 with two
        // images gives id 5 and one generated id.
        if (n == 0 && index != -1)
            id = uint32_t(index);
        else
            id = uint32_t(next_image_id());
        // A page that cannot be queued (no memory, a failed 1-bit conversion, a full disk for
        // a mapped image) is lost: the scan ends with that failure instead of reporting success.
        const uint32_t saved = save_final_image(info, data, id, image.extra, std::move(owned));
        if (saved != 0) {
            image_process_error_ = saved;
            driver_log(log_level::error,
                       "Final image %d of packet %d could not be kept (%s), stop scanning ...", n,
                       int(index), lumo_scanner_err_description(int(saved)));
            stop_scan();
            return false;
        }
    }
    reached_finals = true;
    return true;
}

// Replaces the 8-bit image in `bytes` with a 1-bit one and brings `info` and `size` into line with
// it. On failure it returns before changing any of the three.
uint32_t lumo_scanner::to_mono(final_image_info& info, std::shared_ptr<uint8_t>& bytes,
                               uint64_t& size) {
    std::vector<uint8_t> mono = pipeline_calls_->gray_to_mono(
        pipeline_, bytes.get(), info.width, info.lines, info.bytes_per_line, threshold_,
        image_params_.errorExtention != 0, reverse_bw_ != 0);
    if (mono.empty() || info.lines == 0) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    info.bits_per_sample = 1;
    info.channels = 1;
    // The row length is worked out from the converted data: 1085000 bytes over 3500 lines give
    // 310. The resize below cuts a remainder off, so the buffer and info.bytes agree.
    info.bytes_per_line = uint32_t(mono.size() / info.lines);
    info.bytes = info.lines * info.bytes_per_line;
    driver_log(log_level::info,
               "convert to 1-bit bmp(%d * %d), total = %u, len = %u , binary image threshold  = %d",
               int(info.width), int(info.lines), unsigned(info.bytes), unsigned(mono.size()),
               int(threshold_));
    mono.resize(info.bytes);
    size = mono.size();
    bytes = adopt_block(std::move(mono));
    return 0;
}

// Finishes one image and hands it to the callback or the queue. The order of steps matters:
// inversion comes before the 1-bit conversion, so the threshold sees the inverted pixels, and row
// padding comes last, so it is made for the final row length and stays zero.
uint32_t lumo_scanner::save_final_image(final_image_info& info, const uint8_t* data,
                                        uint32_t image_id, uint64_t extra,
                                        std::shared_ptr<uint8_t> owned) {
    ++final_sequence_;
    // A call without data marks an end instead of an image. For a caller who reads from the queue
    // it becomes an entry of no bytes, whose status read_image_data() returns once the images
    // before it are gone.
    if (!data) {
        if (async_transfer_) {
            notify_scan_finished(info.status);
            return 0;
        }
        final_images_.put(0, 0, 0, 0, 0, nullptr, 0, info.status, temp_folder_.c_str(), "final",
                          "dat", final_count_, image_id, nullptr);
        return 0;
    }
    ++final_count_;
    const uint32_t multiout_type =
        settings_word::get(image_prc_param_, settings_word::multiout_type);
    // With several outputs for each side, the position in the sequence tells which image is the
    // 1-bit one: images 3, 6, 9 for type 0, and 2, 4, 6 for types 2 and 3. For this to hold, each
    // call must raise final_sequence_ exactly once.
    bool mono_by_rule = false;
    if (multiout_) {
        if (multiout_type == 0)
            mono_by_rule = final_sequence_ % 3 == 0;
        else if (multiout_type == 2 || multiout_type == 3)
            mono_by_rule = final_sequence_ % 2 == 0;
    }

    const uint64_t stride = info.bytes_per_line;
    // The smaller of the two sizes is taken, so bytes beyond the last row are left out. The
    // product is formed in 64 bits and cannot overflow.
    uint64_t size = std::min<uint64_t>(info.bytes, stride * info.lines);
    // One buffer from here on: the pipeline's own when it was handed on, else one copy.
    std::shared_ptr<uint8_t> image = std::move(owned);
    if (!image && size > 0) {
        image = allocate_block(size);
        if (!image) return SCANNER_ERR_INSUFFICIENT_MEMORY;
        std::memcpy(image.get(), data, size_t(size));
    }

    if (negative_) {
        driver_log(log_level::info, "Reserve image bit.");
        // The pixels of each row only: the row padding stays as it is.
        const uint64_t row = std::min<uint64_t>(
            stride, (uint64_t(info.width) * info.channels * info.bits_per_sample + 7) / 8);
        for (uint64_t y = 0; y < info.lines && (y + 1) * stride <= size; ++y) {
            uint8_t* p = image.get() + y * stride;
            for (uint64_t x = 0; x < row; ++x) p[x] = uint8_t(~p[x]);
        }
    }

    const uint32_t mode = settings_word::get(image_prc_param_, settings_word::mode);
    // Images that are not 8 bits per sample are left alone, so one that is already 1-bit is not
    // converted again.
    if (((mode == settings_word::color_mode_bw && !multiout_) || mono_by_rule) &&
        info.bits_per_sample == 8) {
        info.bytes = uint32_t(size);
        if (to_mono(info, image, size) != 0) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    info.bytes = uint32_t(size);

    if (bmp_line_align_ > 1 && info.bytes_per_line % uint32_t(bmp_line_align_) != 0) {
        const uint32_t align = uint32_t(bmp_line_align_);
        // Rounds up to the next multiple: 310 bytes aligned to 4 become 313 / 4 * 4 = 312. The
        // rows start out zeroed, so the added bytes are zero.
        const uint32_t padded = (info.bytes_per_line + align - 1) / align * align;
        std::vector<uint8_t> rows(uint64_t(padded) * info.lines, 0);
        for (uint32_t y = 0; y < info.lines; ++y)
            std::memcpy(rows.data() + uint64_t(y) * padded,
                        image.get() + uint64_t(y) * info.bytes_per_line, info.bytes_per_line);
        size = rows.size();
        image = adopt_block(std::move(rows));
        info.bytes_per_line = padded;
        info.bytes = uint32_t(size);
    }
    info.image_id = image_id;

    if (async_transfer_) {
        scanner_image_record record{};
        record.image_id = image_id;
        record.format = info.channels == 3 ? 1 : 0;
        record.last_frame = 1;
        record.bytes_per_line = info.bytes_per_line;
        record.pixels_per_line = info.width;
        record.lines = info.lines;
        record.depth = std::min<uint32_t>(info.bits_per_sample, 8);
        // The low four bits hold the status and the twelve above them the resolution: status 1 at
        // 300 dpi gives 0x12C1. get_image_info() packs its flags the same way.
        record.flags = (info.status & 0xF) | ((uint32_t(resolution_) & 0xFFF) << 4);
        record.bytes = info.bytes;
        // The record points to the image without owning it. If the callback takes the image, this
        // function's hold on it ends on return, so the pointer must not be used after the
        // callback.
        record.data = image.get();
        record.extra = extra;
        if (info.status & 0xF)
            driver_log(log_level::warning, "Some error with final image: %s",
                       qarn::image_status_name(int(info.status & 0xF)));
        // An answer of -1 means that the callback did not take the image; it then goes into the
        // queue like one in synchronous transfer.
        if (event_callback_(this, SCANNER_EVENT_IMAGE, &record, &final_count_, nullptr) != -1)
            return 0;
    }
    if (!image) {
        // An image of no bytes cannot be queued.
        final_images_.put(info.width, info.lines, info.bits_per_sample, info.channels,
                          info.bytes_per_line, nullptr, 0, info.status, temp_folder_.c_str(),
                          "final", "dat", final_count_, image_id, nullptr);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    const final_image_info record{
        info.width,          info.lines,  info.bits_per_sample, info.channels,
        info.bytes_per_line, info.status, uint32_t(size),       image_id};
    // The image moves into the queue's buffer without another copy, so `image` is empty after this
    // call.
    if (!final_images_.put_buffer(
            record,
            std::make_shared<tiny_buffer>(std::move(image), size, temp_folder_.c_str(), "final",
                                          "dat", final_count_),
            nullptr))
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return 0;
}

// Describes the image at the front of the queue without removing it, or the page the current
// settings would give when there is none to show. The size chooses the form: exactly that of
// scanner_image_record gives the full record, any other size gives the six parameters, cut to fit.
uint32_t lumo_scanner::get_image_info(void* out, int size) {
    last_image_id_ = -1;
    // Cleared first, so bytes of a larger caller buffer beyond the six parameters read as zero.
    if (out && size > 0) std::memset(out, 0, size_t(size));
    const bool full = size == int(sizeof(scanner_image_record));
    wait_until(
        [this] {
            final_image_info next{};
            // The front entry must have bytes: an end entry also sits in the queue but is not an
            // image to describe.
            if (final_images_.front(next) && next.bytes != 0) return true;
            // Without an image to hand out, the scan is over once its end is recorded (or both
            // threads are done) and both threads are back waiting: only then does the status
            // tell how it ended instead of "busy". Whichever thread lets the scan go last
            // records its end, the USB thread too, and is back in its wait only after that.
            const bool ended =
                final_images_.count() != 0 || !(image_thread_busy_ || is_usb_thread_running());
            // A stop asked meanwhile ends the wait: its caller answers the cancel.
            return (ended && is_image_thread_idle() && !is_usb_thread_running()) || caller_stopped_;
        },
        10, idle_wait_limit_ms);

    // The six fields must keep the order and types of those that start at `format` in
    // scanner_image_record, because the block is copied over them as a whole below.
    struct parameter_part {
        uint32_t format, last_frame, bytes_per_line, pixels_per_line, lines, depth;
    } part{};
    uint32_t flags = 0, bytes = 0, id = 0xFFFFFFFFu, result = 0;
    final_image_info info{};
    const bool has_image = final_images_.front(info) && info.bytes != 0;
    // After a cancel the images still queued are not shown unless keeping them was asked for; the
    // caller then gets the parameters of the current settings.
    const bool hidden = user_cancelled_ && !keep_images_after_cancel_;
    if (has_image && !hidden) {
        part = {info.channels == 3 ? 1u : 0u,
                1,
                info.bytes_per_line,
                info.width,
                info.lines,
                std::min<uint32_t>(info.bits_per_sample, 8)};
        last_image_id_ = int32_t(info.image_id);
        id = info.image_id;
        flags = (info.status & 0xF) | ((uint32_t(resolution_) & 0xFFF) << 4);
        bytes = info.bytes;
        // The short form has no flags field, so the double feed is told by the return value
        // instead. The parameters are still filled in.
        if (!full && (info.status & 0xF) == 1) result = SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
    } else {
        const uint32_t mode = settings_word::get(image_prc_param_, settings_word::mode);
        const uint32_t channels = mode > settings_word::color_mode_gray ? 3 : 1;
        // By the paper option's code, as io-control 0x0C0DE123 answers it.
        int width_mm = 297, height_mm = 420;
        option_values::paper_size_mm(
            int(settings_word::get(image_prc_param_, settings_word::paper)), width_mm, height_mm);
        part.format = channels == 3 ? 1 : 0;
        part.last_frame = 1;
        part.depth = mode != settings_word::color_mode_bw ? 8 : 1;
        // Millimetres to inches, times the resolution, rounded to the nearest pixel: 210 mm at 300
        // dpi is 2480.3 and gives 2480, and 297 mm gives 3508.
        part.pixels_per_line = uint32_t(width_mm / 25.4 * resolution_ + 0.5);
        part.lines = uint32_t(height_mm / 25.4 * resolution_ + 0.5);
        part.bytes_per_line = channels * part.pixels_per_line;
        flags = (uint32_t(resolution_) & 0xFFF) << 4;
        if (has_image)
            driver_log(log_level::info,
                       "Get image info after user cancelled scanning and %u image(s) left in "
                       "queue, we discard the images and return current parameter.",
                       unsigned(final_images_.count()));
    }
    if (out) {
        if (full) {
            scanner_image_record record{};
            record.image_id = id;
            std::memcpy(&record.format, &part, sizeof part);
            record.flags = flags;
            record.bytes = bytes;
            std::memcpy(out, &record, sizeof record);
        } else if (size > 0) {
            std::memcpy(out, &part, std::min<size_t>(size_t(size), sizeof part));
        }
    }
    driver_log(log_level::info, "Get image info(%d * %d * %d) = %s", int(part.pixels_per_line),
               int(part.lines), int(part.depth * (part.format ? 3 : 1)),
               lumo_scanner_err_name(int(result)));
    return result;
}

// Reads the front image piece by piece. `length` goes in as the room in `buffer` and comes back as
// the bytes delivered. An empty queue answers SCANNER_ERR_NO_DATA.
uint32_t lumo_scanner::read_image_data(void* buffer, unsigned* length) {
    final_image_info info{};
    if (!final_images_.front(info)) {
        if (length) *length = 0;
        return SCANNER_ERR_NO_DATA;
    }
    // An end entry is removed and its status returned once; a status of zero becomes
    // SCANNER_ERR_NO_DATA. This comes before the check of `length`, so the end can be read without
    // one.
    if (info.bytes == 0) {
        final_images_.pop_front();
        return info.status ? info.status : uint32_t(SCANNER_ERR_NO_DATA);
    }
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    // A null buffer asks for the size: the answer is the memory error together with the bytes
    // waiting, held to the largest 32-bit value. Nothing is consumed.
    if (!buffer) {
        const uint64_t whole = final_images_.front_bytes();
        *length = whole > 0xFFFFFFFFull ? 0xFFFFFFFFu : unsigned(whole);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    uint64_t got = *length;
    bool finished = false;
    const uint32_t r = final_images_.fetch(buffer, &got, &finished);
    *length = unsigned(got);
    if (r != 0) return r;
    // With read_eof_ set, the last piece comes together with SCANNER_ERR_NO_DATA, so the caller
    // must use the bytes counted in `length` before treating the code as the end.
    return finished && read_eof_ ? uint32_t(SCANNER_ERR_NO_DATA) : 0;
}

uint32_t lumo_scanner::set_final_image_format(int* code) {
    if (!code) return SCANNER_ERR_INVALID_PARAMETER;
    switch (*code) {
        case 7:
            final_format_ext_ = ".png";
            return 0;
        case 13:
            final_format_ext_ = ".jpg";
            return 0;
        case 0:
            final_format_ext_ = ".tiff";
            return 0;
        case 10:
        case 100:
        case 101:
        case 102:
            // These codes are refused and the extension chosen before stays in force, while other
            // unlisted codes fall back to .bmp.
            return SCANNER_ERR_INVALID_PARAMETER;
        default:
            final_format_ext_ = ".bmp";
            return 0;
    }
}

// The returned path ends in a slash, because create_dump_file() joins folder and name without
// adding one: "/tmp/x" gives "/tmp/x/failedimgs/". An empty answer means there is no place to
// save, and callers then skip saving or log it.
std::string lumo_scanner::failed_image_folder() const {
    if (temp_folder_.empty()) return std::string();
    std::string folder = temp_folder_;
    if (folder.back() != '/') folder += '/';
    folder += "failedimgs/";
    if (!make_folder(folder)) {
        driver_log(log_level::error, "Create failed image folder failed, the path is %s",
                   folder.c_str());
        return std::string();
    }
    return folder;
}

// Saves the packet's bytes as they are: index 12 with the reason "decode" gives 0012-decode.jpg,
// or a numbered name when that is taken. Failures are only logged, so the caller's own error
// handling is not affected.
void lumo_scanner::dump_failed_image(tiny_buffer& packet, uint32_t index, const char* reason) {
    const std::string folder = failed_image_folder();
    if (folder.empty()) return;
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%s", int(index), reason);
    std::string path;
    FILE* f = create_dump_file(folder, name, ".jpg", path);
    if (!f) {
        driver_log(log_level::error, "Failed image %d could not be saved.", int(index));
        return;
    }
    const bool written = write_bytes(packet, f);
    // A file that was not written in full is removed, as in decode_packet().
    if (std::fclose(f) != 0 || !written) {
        ::unlink(path.c_str());
        driver_log(log_level::error, "Failed image %d could not be saved to: %s", int(index),
                   path.c_str());
    }
}

// Names the files by the packet's dump number and the stage: number 7 at "final" gives
// 007_final.jpg in the dump folder.
void lumo_scanner::dump_stage_images(imgproc* pipeline, const char* stage) {
    char name[96];
    std::snprintf(name, sizeof name, "%03d_%s.jpg", int(dump_index_), stage);
    pipeline_calls_->dump_images(pipeline, dump_folder_ + "/" + name);
}

}  // namespace qarn
