#pragma once
// Print resolution shared by every decoder.

// What a decoder reports when the file says nothing usable about its
// resolution, in dots per inch on both axes.
inline constexpr double DefaultResolution = 96.0;

// Makes a resolution pair usable: an axis that truncates to zero dots per inch
// (or is negative or not a number) borrows the other axis, and when both are
// unusable both become the default.
// Files that only store an aspect ratio (1 x 1) end up at the default too,
// because the caller converts them to whole dots per inch first.
void NormalizeResolution(double& x, double& y);

// Pixels per metre (as stored by BMP and PNG) to whole dots per inch, rounded
// and clamped to the unsigned 32-bit range.
double PixelsPerMetreToDpi(double pixelsPerMetre);
// Dots per inch to whole pixels per metre, rounded and clamped the same way.
unsigned DpiToPixelsPerMetre(double dpi);
