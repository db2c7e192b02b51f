#include "imgproc/pipeline/text_direction_ocr.h"

#include <mutex>

#include "QarnImgProc.h"
#include "api/util/driver_log.h"
#include "api/util/plugin_library.h"

namespace qarn {

namespace {

// The OCR library, loaded at the first engine a pipeline asks for: the engines it pulls in are
// large, and most scans never ask.
struct ocr_library {
    plugin_library library{"libQarnImgProc.so"};
    decltype(&LumoImgProc_CreateOCRMgr) create = nullptr;
    decltype(&LumoImgProc_DestroyOCRMgr) destroy = nullptr;
    decltype(&LumoImgProc_ImageTextDirectOCR) text_direction = nullptr;

    ocr_library() {
        if (!library.loaded()) {
            driver_log(log_level::error, "The OCR library cannot be loaded: %s",
                       library.error().c_str());
            return;
        }
        find("LumoImgProc_CreateOCRMgr", create);
        find("LumoImgProc_DestroyOCRMgr", destroy);
        find("LumoImgProc_ImageTextDirectOCR", text_direction);
        if (!usable())
            driver_log(log_level::error, "The OCR library lacks the text direction calls.");
    }
    bool usable() const { return create && destroy && text_direction; }

private:
    template <typename F>
    void find(const char* name, F& call) {
        call = reinterpret_cast<F>(library.symbol(name));
    }
};

// Null when the library or its calls are missing; tried once. Never unloaded: an image thread
// may still ask it while the process exits.
const ocr_library* loaded_ocr_library() {
    static const ocr_library* ocr = new ocr_library;
    return ocr->usable() ? ocr : nullptr;
}

// The OCR library's manager of one engine type, asked for the direction of each page.
class library_text_direction final : public text_direction_ocr {
public:
    library_text_direction(const ocr_library& ocr, LumoOCRMgr manager)
        : ocr_(ocr), manager_(manager) {}
    ~library_text_direction() override { ocr_.destroy(manager_); }
    library_text_direction(const library_text_direction&) = delete;
    library_text_direction& operator=(const library_text_direction&) = delete;

    int32_t detect_direction(const cv::Mat& image) override {
        if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3)) return 0;
        // The page's own pixels, wrapped without a copy: the engine only reads them.
        const LumoImageInfo info{LumoUInt(image.cols), LumoUInt(image.rows),
                                 LumoUInt(image.channels() == 3 ? LUMO_IMAGE_BGR : LUMO_IMAGE_GRAY),
                                 LumoUInt(image.step[0]), LUMO_ORIGIN_TOP_LEFT};
        LumoImage wrapped = nullptr;
        if (LumoBase_CreateImageWithData(const_cast<uchar*>(image.data), &info, &wrapped) !=
            LUMO_OK)
            return 0;
        LumoUInt direction = 0;
        if (ocr_.text_direction(manager_, wrapped, &direction) != LUMO_OK) direction = 0;
        LumoBase_DestroyImage(wrapped);
        return int32_t(direction);
    }

private:
    const ocr_library& ocr_;
    LumoOCRMgr manager_;
};

std::unique_ptr<text_direction_ocr> create_library_manager(int engine) {
    const ocr_library* ocr = loaded_ocr_library();
    if (!ocr) return nullptr;
    LumoOCRMgr manager = nullptr;
    const LumoUInt result = ocr->create(LumoUInt(engine), &manager);
    driver_log(log_level::info, "Init auto text handle, result is: %d", int(result));
    if (result != LUMO_OK) return nullptr;
    return std::make_unique<library_text_direction>(*ocr, manager);
}

std::mutex g_factory_mutex;
text_direction_ocr_factory g_factory = create_library_manager;

}  // namespace

text_direction_ocr_factory set_text_direction_ocr_factory(text_direction_ocr_factory factory) {
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    std::swap(g_factory, factory);
    return factory;
}

text_direction_ocr_factory library_text_direction_ocr_factory() { return create_library_manager; }

std::unique_ptr<text_direction_ocr> create_text_direction_ocr(int engine) {
    text_direction_ocr_factory factory;
    {
        std::lock_guard<std::mutex> lock(g_factory_mutex);
        factory = g_factory;
    }
    return factory ? factory(engine) : nullptr;
}

}  // namespace qarn
