/*
 * Checks the icons that Icons::get serves by index and the text format that Icons::parse reads.
 * The first three tests look at the shared entries through their geometry alone: emptiness, bounds
 * and points inside the path. The last one parses a small table of its own.
 */
#include "ui/Icons.h"

#include <gtest/gtest.h>

namespace
{
// Indices whose entries must stay empty; one that gains a drawing has to leave this list, or the
// test below fails.
bool isNeverLoaded (int index)
{
    return index == 54 || index == 73;
}

TEST (Icons, EveryEntryButTwoIsLoadedIntoTheUnitSquare)
{
    constexpr float tolerance = 1.0e-4f;

    for (int i = 0; i < Icons::numIcons; ++i)
    {
        const auto& icon = Icons::get (i);

        if (isNeverLoaded (i))
        {
            EXPECT_TRUE (icon.isEmpty()) << i;
            EXPECT_TRUE (icon.getBounds().isEmpty()) << i;
            continue;
        }

        ASSERT_FALSE (icon.isEmpty()) << i;
        const auto b = icon.getBounds();
        EXPECT_GE (b.getX(), -tolerance) << i;
        EXPECT_GE (b.getY(), -tolerance) << i;
        EXPECT_LE (b.getRight(), 1.0f + tolerance) << i;
        EXPECT_LE (b.getBottom(), 1.0f + tolerance) << i;

        // Fitting keeps the proportions, so only the longer axis has to reach both edges: a 30 by
        // 10 drawing fills x from 0 to 1 but y only from 1/3 to 2/3.
        const auto spansX = b.getX() < tolerance && b.getRight() > 1.0f - tolerance;
        const auto spansY = b.getY() < tolerance && b.getBottom() > 1.0f - tolerance;
        EXPECT_TRUE (spansX || spansY) << i;
    }
}

TEST (Icons, OutOfRangeIndicesGiveAnEmptyPath)
{
    EXPECT_TRUE (Icons::get (-1).isEmpty());
    EXPECT_TRUE (Icons::get (Icons::numIcons).isEmpty());
}

TEST (Icons, OtherHandEntriesAreMirrorImages)
{
    const std::pair<int, int> pairs[] = {{16, 17}, {21, 22}, {49, 50}};

    for (const auto& [first, mirrored] : pairs)
    {
        const auto& a = Icons::get (first);
        const auto& b = Icons::get (mirrored);
        EXPECT_NEAR (a.getBounds().getWidth(), b.getBounds().getWidth(), 1.0e-4f);
        EXPECT_NEAR (a.getBounds().getHeight(), b.getBounds().getHeight(), 1.0e-4f);

        int asymmetric = 0;
        // Ten samples per axis, 0.05 to 0.95, lie symmetrically about 0.5, so 1 - x meets another
        // sample column: 0.05 pairs with 0.95.
        for (float y = 0.05f; y < 1.0f; y += 0.1f)
            for (float x = 0.05f; x < 1.0f; x += 0.1f)
            {
                // Both are centred in the unit square, so mirroring maps x to 1 - x.
                EXPECT_EQ (a.contains (x, y), b.contains (1.0f - x, y)) << first << " at " << x << "," << y;
                asymmetric += a.contains (x, y) != a.contains (1.0f - x, y) ? 1 : 0;
            }
        // A drawing that is its own mirror image would let the check above pass for any table.
        EXPECT_GT (asymmetric, 0) << first;
        EXPECT_NE (a, b);
    }
}

TEST (Icons, ParseAddsLinesOfOneIndexAndIgnoresUnknownOnes)
{
    const auto icons = Icons::parse ("# comment\n"
                                     "3 fill M0 0 H10 V10 H0 Z\n"
                                     "3 fill M20 0 H30 V10 H20 Z  # a second square\n"
                                     "4 stroke M0 0 L10 0\n"
                                     "5 shade M0 0 H1 V1 Z\n"
                                     "95 fill M0 0 H1 V1 Z\n"
                                     "-1 fill M0 0 H1 V1 Z\n");
    ASSERT_EQ (icons.size(), (size_t) Icons::numIcons);

    // Two squares side by side, fitted to the unit width and centred vertically.
    const auto bounds = icons[3].getBounds();
    // The squares cover 30 by 10 units, so the scale is 1/30. The height becomes 1/3, and the
    // remaining 2/3 is split evenly above and below.
    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-5f);
    EXPECT_NEAR (bounds.getY(), 1.0f / 3.0f, 1.0e-5f);
    EXPECT_NEAR (bounds.getWidth(), 1.0f, 1.0e-5f);
    EXPECT_NEAR (bounds.getHeight(), 1.0f / 3.0f, 1.0e-5f);
    EXPECT_TRUE (icons[3].contains (0.1f, 0.5f));
    // The gap between the squares runs from x = 1/3 to 2/3.
    EXPECT_FALSE (icons[3].contains (0.5f, 0.5f));

    // A stroked line has the stroke's thickness.
    EXPECT_FALSE (icons[4].isEmpty());
    // The expected ratio is that of a 10 unit line, 2 thick, reaching 1 unit past each end.
    EXPECT_NEAR (icons[4].getBounds().getHeight() / icons[4].getBounds().getWidth(), 2.0f / 12.0f, 1.0e-3f);

    EXPECT_TRUE (icons[5].isEmpty());
}
} // namespace
