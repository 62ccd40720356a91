// The dancing figure: three poses drawn as pictures and the order in which
// the figure steps through them.
//
// A pose is 14 columns by 13 rows, one picture row per line, '#' on and '.'
// off. Masks 0-2 are the poses as drawn, masks 3-5 the same poses mirrored
// left to right (scenes/figure_grid.cpp makes them).
#pragma once

inline constexpr int kPoseColumns = 14;
inline constexpr int kPoseRows = 13;
inline constexpr int kPoseCount = 3;

inline constexpr const char* kFigurePoses[kPoseCount][kPoseRows] = {
    {  // pose 0
        ".....###......",
        ".....###..##..",
        ".....#...#....",
        "...######.....",
        "..#.###.......",
        "..#.###.......",
        "##..###.......",
        "....###.......",
        "...#..###.....",
        "..#......#.#..",
        "...#......#...",
        "....#.........",
        "..###.........",
    },
    {  // pose 1
        ".....###......",
        ".....###.##...",
        ".....#...#....",
        "...######.....",
        "..#.###.......",
        "..#.###.......",
        ".##.###.......",
        "....###.......",
        "...#..##......",
        "...#....#.....",
        "...#.....#....",
        "....#....##...",
        "...###........",
    },
    {  // pose 2: arms wide
        "....###.......",
        "....###.......",
        ".....#........",
        "..#########...",
        ".#..###.......",
        "#...###.......",
        "....###.......",
        "....###.......",
        "....#..#......",
        "....#..#......",
        "....#..#......",
        "....#...#.....",
        "...##...##....",
    },
};

// The dance, one mask number per step at 8 steps a second: the mirrored
// masks come only at steps 6-12.
inline constexpr int kDanceStepCount = 14;
inline constexpr int kDanceSequence[kDanceStepCount] = {
    1, 0, 1, 0, 1, 2, 3, 4, 5, 4, 5, 4, 3, 2,
};
