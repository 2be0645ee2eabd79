// Numeric helpers that the single-event decisions share: angle primitives, moments estimated
// from equally spaced samples, and the orb curves that turn a deviation into a strength.
// Angles in degrees unless said otherwise; moments T in Julian centuries.
#pragma once

#include <cstdint>
#include <optional>

#include "events/coord_kinds.h"
#include "foundation/settings.h"

namespace natalfit::events {

// Kinds 0, 1, 2, 7, 8, 13: Harmonic x X reduced into [0, 360); kind 3: X; kinds 4, 5, 6:
// Harmonic x X unreduced; any other kind has no value.
std::optional<double> ScaledAngle(std::uint8_t harmonic, std::uint8_t kind, double x);

// Q lies between P and R on the number line, ends included.
bool BetweenLinear(double p, double q, double r);

// Sine and cosine of an angle in radians, reduced through degrees first.
double SinNorm(double x);
double CosNorm(double x);
double Cube(double x);
double CosDeg(double x);

// Op -1: X - Y (reduced into [0, 360) unless the kind is 4, 5 or 6); Op 1: the mean for kinds
// 4, 5, 6, else the midpoint on the shorter arc (Midpoint of the chart helpers); any other Op has no value.
std::optional<double> CombineValues(std::uint8_t kind, int op, double x, double y);

double UnitSign(double x);

// 180 - Angle when A and B lie at least Angle apart, else Angle.
double AngleOrSupplement(double a, double b, double angle);

// 0 at f = 0, 0.5 for f <= 0.5 (negative f included), 1 above, f being the position of X
// between X0 and X1 (0 when X0 = X1 or the arithmetic fails).
long double QuantisedFraction(long double x0, long double x1, long double x);

// The moment a value moving from V0 (at T0) to V1 (at T1) passes Target; T0 when the value
// does not move or an input is not finite.
double CrossingTime(double t0, double v0, double t1, double v1, double target);

// The stationary point of the parabola through three equally spaced samples; undefined when
// the samples lie on a line. T2 is not used.
double ParabolaExtremumTime(double t0, double y0, double t1, double y1, double t2, double y2);

// The inflection of the cubic through four equally spaced samples, where the rate is extreme;
// undefined when the cubic coefficient is 0. T2 and T3 are not used.
double CubicInflectionTime(double t0, double y0, double t1, double y1, double t2, double y2, double t3,
                           double y3);

// The fraction of a sample step at which the moving point M reaches the point A (A0, M0 at
// sample 0, A1, M1 at sample 1), the next perfection one relative cycle later when it lies in
// the past; undefined when it cannot be computed.
double PerfectionTime(double a0, double a1, double m0, double m1);

// Weight in [0, 1] of a deviation |Value - Center| (|Value| when Center is undefined) within
// Orb, by curve 0 linear, 1 raised cosine, 2 Gaussian, 3 square-rooted cosine, 4 Mexican hat
// (negative beyond Width u = 1), 5 constant; 0 outside the orb and for other curves. A zero
// orb weighs only an exact hit (1). A non-finite input, or the normalised Gaussian with
// Width 0, raises FloatError.
double OrbWeight(std::uint8_t curve, double orb, double center, double width, double value,
                 const foundation::Settings& settings = foundation::kDefaultSettings);

}  // namespace natalfit::events
