/*
 * Filters an 8-bit image one plane at a time: the plane is halved, taken to a centred spectrum,
 * multiplied by a mask that damps isolated strong frequencies, and turned back into pixels at its
 * original size. apply() splits and merges the channels around remove_texture_plane(), which runs
 * the whole chain. The spectrum must be centred before the mask is built, because the mask treats
 * the middle as the part to keep.
 */
#include "imgproc/steps/texture_removal.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace qarn {

namespace {

// Moves the zero frequency to the centre: the quadrants swap crosswise.
void fft_shift(cv::Mat& plane) {
    const int cx = plane.cols / 2, cy = plane.rows / 2;
    // The quadrants are views into the plane, so each copy writes through to it and tmp must save
    // a quadrant first.
    cv::Mat q0(plane, cv::Rect(0, 0, cx, cy)), q1(plane, cv::Rect(cx, 0, cx, cy));
    cv::Mat q2(plane, cv::Rect(0, cy, cx, cy)), q3(plane, cv::Rect(cx, cy, cx, cy));
    cv::Mat tmp;
    q0.copyTo(tmp);
    q3.copyTo(q0);
    tmp.copyTo(q3);
    q1.copyTo(tmp);
    q2.copyTo(q1);
    tmp.copyTo(q2);
}

cv::Mat scaled_spectrum_magnitude(const cv::Mat& re, const cv::Mat& im) {
    cv::Mat magnitude;
    cv::magnitude(re, im, magnitude);
    // The 1.5 multiplies the quotient: a coefficient of 0.5 per sample gives 0.75, which becomes
    // 191 in the 8-bit mask image, and anything from 2/3 up saturates at 255.
    cv::divide(magnitude, cv::Scalar::all(double(magnitude.total())), magnitude, 1.5);
    return magnitude;
}

// 0.01 at the peaks of the screen, 1 elsewhere, two channels for the complex spectrum.
cv::Mat texture_peak_mask(const cv::Mat& magnitude, int dilation, int erosion) {
    cv::Mat m8;
    magnitude.convertTo(m8, CV_8U, 255);
    cv::threshold(m8, m8, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int w = m8.cols, h = m8.rows;
    // The axes are drawn in so that strong frequencies along them join the centre; the flood fill
    // then clears that whole connected shape and leaves only separate peaks.
    cv::line(m8, {0, h / 2}, {w - 1, h / 2}, cv::Scalar(255), 1, cv::LINE_8);
    cv::line(m8, {w / 2, 0}, {w / 2, h - 1}, cv::Scalar(255), 1, cv::LINE_8);
    cv::dilate(m8, m8, cv::getStructuringElement(cv::MORPH_ELLIPSE, {dilation, dilation}),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(m8, m8, cv::getStructuringElement(cv::MORPH_ELLIPSE, {erosion, erosion}),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::floodFill(m8, cv::Point(w / 2, h / 2), cv::Scalar(0), nullptr, cv::Scalar(), cv::Scalar(),
                  4);
    cv::bitwise_not(m8, m8);
    cv::blur(m8, m8, cv::Size(3, 3));
    cv::Mat mask;
    m8.convertTo(mask, CV_32F);
    // With no peak left the mask is uniform, and the final min-max stretch in
    // remove_texture_plane() cancels such a factor.
    cv::normalize(mask, mask, 0.01, 1, cv::NORM_MINMAX);
    cv::Mat two;
    cv::merge(std::vector<cv::Mat>{mask, mask}, two);
    return two;
}

}  // namespace

CImageApplyTextureRemoval::CImageApplyTextureRemoval() : dilation_size_(9), erosion_size_(5) {}

void CImageApplyTextureRemoval::apply(cv::Mat& image, int) {
    if (image.empty() || image.depth() != CV_8U) return;
    if (image.channels() == 1) {
        remove_texture_plane(image);
        return;
    }
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    for (cv::Mat& plane : planes) remove_texture_plane(plane);
    cv::merge(planes, image);
}

void CImageApplyTextureRemoval::remove_texture_plane(cv::Mat& plane) const {
    // A transform needs a few samples each way.
    if (plane.rows < 4 || plane.cols < 4) return;
    const int W = plane.cols, H = plane.rows;
    cv::Mat half;
    cv::resize(plane, half, cv::Size(), 0.5, 0.5, cv::INTER_LINEAR);
    cv::Mat padded;
    cv::copyMakeBorder(half, padded, 0, cv::getOptimalDFTSize(half.rows) - half.rows, 0,
                       cv::getOptimalDFTSize(half.cols) - half.cols, cv::BORDER_CONSTANT,
                       cv::Scalar(0));
    padded.convertTo(padded, CV_32F);
    cv::Mat complex;
    cv::merge(std::vector<cv::Mat>{padded, cv::Mat::zeros(padded.size(), CV_32F)}, complex);
    cv::dft(complex, complex);
    std::vector<cv::Mat> parts;
    cv::split(complex, parts);
    fft_shift(parts[0]);
    fft_shift(parts[1]);
    const cv::Mat magnitude = scaled_spectrum_magnitude(parts[0], parts[1]);
    const cv::Mat mask = texture_peak_mask(magnitude, dilation_size_, erosion_size_);
    cv::merge(parts, complex);
    cv::multiply(complex, mask, complex);
    cv::Mat full;
    // Zeros appended to the spectrum make the inverse transform yield at least W by H samples,
    // which the final crop needs.
    cv::copyMakeBorder(complex, full, 0, std::max(0, cv::getOptimalDFTSize(H) - complex.rows), 0,
                       std::max(0, cv::getOptimalDFTSize(W) - complex.cols), cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
    cv::idft(full, full);
    cv::split(full, parts);
    cv::Mat out;
    // The spectrum was not shifted back, which only changes the phase of the samples; the
    // magnitude drops it.
    cv::magnitude(parts[0], parts[1], out);
    cv::normalize(out, out, 0, 1, cv::NORM_MINMAX);
    cv::Mat(out, cv::Rect(0, 0, W, H)).convertTo(plane, CV_8U, 255);
}

}  // namespace qarn
