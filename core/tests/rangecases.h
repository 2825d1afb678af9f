#pragma once

#include <cmath>
#include <vector>

// The points that automatic plot ranges are tried on, by the dataset collections, the data plot
// and the plate alike: ten points rising from 5 to 7.5, one point (3, 42) far above them, a flat
// dataset and one whose only number is 7.5 among missing values.
namespace rangecases {

struct Points {
    std::vector<double> xs, ys;
};

inline const Points ten{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                        {5, 5.25, 5.5, 5.75, 6, 6.5, 7, 7.25, 7.4, 7.5}};
inline const Points onePoint{{3}, {42}};
inline const Points fives{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}};
inline const Points sevenAndAHalfAlone{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                       {NAN, NAN, NAN, NAN, 7.5, NAN, NAN, NAN, NAN, NAN}};

} // namespace rangecases
