/*
 * Hands the command line to OcrHostMain and returns its exit code.
 */
#include "ocr_host.h"

int main(int argc, char** argv) { return qarn::ocrhost::OcrHostMain(argc, argv); }
