// Periodic terms of the analytical series of Pluto (Montenbruck and Pfleger), referred to B1950.0.
// Rows (I1, I; DLC, DLS, DRC, DRS, DBC, DBS): longitude and latitude in arcseconds, radius in 1e-5 AU.
// Pluto's terms have no time flag: every row takes a fresh argument.
#pragma once

#include "ephemeris/series_terms.h"

namespace natalfit::ephemeris {

// Keplerian terms (I = 0) and perturbations by Jupiter, anomaly M5; the group table holds the multiples -2..1.
inline constexpr PlutoTerm kPlutoTermsJupiter[] = {
    {1, 0, 0.06, 100924.08, -960396.0, 15965.1, 51987.68, -24288.76},
    {2, 0, 3274.74, 17835.12, -118252.2, 3632.4, 12687.49, -6049.72},
    {3, 0, 1543.52, 4631.99, -21446.6, 1167.0, 3504.00, -1853.10},
    {4, 0, 688.99, 1227.08, -4823.4, 213.5, 1048.19, -648.26},
    {5, 0, 242.27, 415.93, -1075.4, 140.6, 302.33, -209.76},
    {6, 0, 138.41, 110.91, -308.8, -55.3, 109.52, -93.82},
    {3, -1, -0.99, 5.06, -25.6, 19.8, 1.26, -1.96},
    {2, -1, 7.15, 5.61, -96.7, 57.2, 1.64, -2.16},
    {1, -1, 10.79, 23.13, -390.4, 236.4, -0.33, 0.86},
    {0, 1, -0.23, 4.43, 102.8, 63.2, 3.15, 0.34},
    {1, 1, -1.10, -0.92, 11.8, -2.3, 0.43, 0.14},
    {2, 1, 0.62, 0.84, 2.3, 0.7, 0.05, -0.04},
    {3, 1, -0.38, -0.45, 1.2, -0.8, 0.04, 0.05},
    {4, 1, 0.17, 0.25, 0.0, 0.2, -0.01, -0.01},
    {3, -2, 0.06, 0.07, -0.6, 0.3, 0.03, -0.03},
    {2, -2, 0.13, 0.20, -2.2, 1.5, 0.03, -0.07},
    {1, -2, 0.32, 0.49, -9.4, 5.7, -0.01, 0.03},
    {0, -2, -0.04, -0.07, 2.6, -1.5, 0.07, -0.02},
};

// Perturbations by Saturn, anomaly M6; the group table holds the multiples -2..1.
inline constexpr PlutoTerm kPlutoTermsSaturn[] = {
    {1, -1, -29.47, 75.97, -106.4, -204.9, -40.71, -17.55},
    {0, 1, -13.88, 18.20, 42.6, -46.1, 1.13, 0.43},
    {1, 1, 5.81, -23.48, 15.0, -6.8, -7.48, 3.07},
    {2, 1, -10.27, 14.16, -7.9, 0.4, 2.43, -0.09},
    {3, 1, 6.86, -10.66, 7.3, -0.3, -2.25, 0.69},
    {2, -2, 4.32, 2.00, 0.0, -2.2, -0.24, 0.12},
    {1, -2, -5.04, -0.83, -9.2, -3.1, 0.79, -0.24},
    {0, -2, 4.25, 2.48, -5.9, -3.3, 0.58, 0.02},
};

// Own table: multiples 0..6 of Pluto's mean anomaly M9.
inline constexpr int kPlutoOwnLowest = 0;
inline constexpr int kPlutoOwnHighest = 6;
// Both group tables hold the multiples -2..1 of the perturber's anomaly.
inline constexpr int kPlutoGroupLowest = -2;
inline constexpr int kPlutoGroupHighest = 1;

}  // namespace natalfit::ephemeris
