// Periodic terms of the analytical series of Neptune (Montenbruck and Pfleger).
// Rows (I1, I, IT; DLC, DLS, DRC, DRS, DBC, DBS): longitude and latitude in arcseconds, radius in 1e-5 AU.
// Keep the order: a row with IT > 0 multiplies the argument of the row before it by t.
#pragma once

#include "ephemeris/series_terms.h"

namespace natalfit::ephemeris {

// Perturbations by Jupiter, anomaly M5.
inline constexpr PerturbationTerm kNeptuneTermsJupiter[] = {
    {0, -1, 0, 0.1, 0.1, -3.0, 1.8, -0.3, -0.3},
    {1, 0, 0, 0.0, 0.0, -15.9, 9.0, 0.0, 0.0},
    {1, -1, 0, -17.6, -29.3, 416.1, -250.0, 0.0, 0.0},
    {1, -2, 0, -0.4, -0.7, 10.4, -6.2, 0.0, 0.0},
    {2, -1, 0, -0.2, -0.4, 2.4, -1.4, 0.4, -0.3},
};

// Perturbations by Saturn, anomaly M6.
inline constexpr PerturbationTerm kNeptuneTermsSaturn[] = {
    {0, -1, 0, -0.1, 0.0, 0.2, -1.8, -0.1, -0.5},
    {1, 0, 0, 0.0, 0.0, -8.3, -10.4, 0.0, 0.0},
    {1, -1, 0, 13.6, -12.7, 187.5, 201.1, 0.0, 0.0},
    {1, -2, 0, 0.4, -0.4, 4.5, 4.5, 0.0, 0.0},
    {2, -1, 0, 0.4, -0.1, 1.7, -3.2, 0.2, 0.2},
    {2, -2, 0, -0.1, 0.0, -0.2, 2.7, 0.0, 0.0},
};

// Keplerian terms (I = 0) and perturbations by Uranus, anomaly M7.
inline constexpr PerturbationTerm kNeptuneTermsUranus[] = {
    {1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0},
    {1, 0, 1, 31.2, 34.4, -251.4, 227.4, 34.9, 29.3},
    {1, 0, 2, -1.4, 3.9, -28.6, -10.1, 0.0, -0.9},
    {2, 0, 0, 6.1, 68.0, -111.4, 2.0, -54.7, 3.7},
    {2, 0, 1, 0.8, -0.2, -2.1, 2.0, -0.2, 0.8},
    {3, 0, 0, 0.1, 1.0, -0.7, 0.0, -0.8, 0.1},
    {0, -1, 0, -0.1, -0.3, -3.6, 0.0, 0.0, 0.0},
    {1, 0, 0, 0.0, 0.0, 5.5, -6.9, 0.1, 0.0},
    {1, -1, 0, -2.2, -1.6, -116.3, 163.6, 0.0, -0.1},
    {1, -2, 0, 0.2, 0.1, -1.2, 0.4, 0.0, -0.1},
    {2, -1, 0, 4.2, -1.1, -4.4, -34.6, -0.2, 0.1},
    {2, -2, 0, 8.6, -2.9, -33.4, -97.0, 0.2, 0.1},
    {3, -1, 0, 0.1, -0.2, 2.1, -1.2, 0.0, 0.1},
    {3, -2, 0, -4.6, 9.3, 38.2, 19.8, 0.1, 0.1},
    {3, -3, 0, -0.5, 1.7, 23.5, 7.0, 0.0, 0.0},
    {4, -2, 0, 0.2, 0.8, 3.3, -1.5, -0.2, -0.1},
    {4, -3, 0, 0.9, 1.7, 17.9, -9.1, -0.1, 0.0},
    {4, -4, 0, -0.4, -0.4, -6.2, 4.8, 0.0, 0.0},
    {5, -3, 0, -1.6, -0.5, -2.2, 7.0, 0.0, 0.0},
    {5, -4, 0, -0.4, -0.1, -0.7, 5.5, 0.0, 0.0},
    {5, -5, 0, 0.2, 0.0, 0.0, -3.5, 0.0, 0.0},
    {6, -4, 0, -0.3, 0.2, 2.1, 2.7, 0.0, 0.0},
    {6, -5, 0, 0.1, -0.1, -1.4, -1.4, 0.0, 0.0},
    {6, -6, 0, -0.1, 0.1, 1.4, 0.7, 0.0, 0.0},
};

// The own table holds the multiples 0..6 of the body's mean anomaly; each group's table
// the multiples lowest..highest of its perturber's anomaly, in the order the series applies them.
inline constexpr TermSeriesLayout kNeptuneLayout = {
    0, 6,
    {{
        {kNeptuneTermsJupiter, -2, 0},
        {kNeptuneTermsSaturn, -2, 0},
        {kNeptuneTermsUranus, -6, 0},
    }},
    3,
};

}  // namespace natalfit::ephemeris
