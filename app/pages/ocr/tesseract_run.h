// The command-line OCR run: one image file (a single image or a multi-page TIFF) into a
// searchable PDF by the external Tesseract program. The program and its language data sit in the
// folder "InstallPath_Fast" of section [SOFTWARE\WOW6432Node\Tervana\Tervana OCR Engine V1] of the
// registry stand-in ($QARN_REGISTRY, else /etc/qarn/registry.ini); the program is that folder's
// "tesseract", started with an argument vector, never through a shell.
#ifndef QARN_APP_PAGES_OCR_TESSERACT_RUN_H
#define QARN_APP_PAGES_OCR_TESSERACT_RUN_H

#include <QString>
#include <atomic>

struct TesseractRunControl {
    // Set from another thread to end the program at once (the run then fails).
    const std::atomic<bool>* stop = nullptr;
    // The program is ended after this many seconds; 0 waits as long as it runs.
    int timeLimitSeconds = 0;
};

// The install folder from the registry stand-in, "/" separated, without a trailing "/"; empty
// when the file, the section or the value is missing, or when others than its owner (root or
// this user) may change the file, since it names a program to run.
QString tesseractInstallPath();

// Runs "<folder>/tesseract <input> <output without .pdf> -l <language> --psm 3 --oem 3 pdf" with
// TESSDATA_PREFIX = <folder>/tessdata_f and the folder added to PATH, both for the program only;
// its messages are read and dropped so that it never blocks on a full pipe. The output must end
// in ".pdf": another name is refused and left untouched. An existing output file is
// removed first. True only when the program exited with 0 and wrote the output.
bool runTesseractOcr(const QString& input, const QString& output, const char* language,
                     const TesseractRunControl& control = {});

#endif
