#pragma once

namespace zarvin::test
{
/** While one exists, a failed check of the program's code (see TestMain.cpp)
    is counted here instead of failing the test: for a test of a call that a
    check is there to catch. */
class ExpectedAssertions
{
public:
    ExpectedAssertions();
    ~ExpectedAssertions();

    /** The checks that failed since this was made. */
    int getCount() const;

    ExpectedAssertions (const ExpectedAssertions&) = delete;
    ExpectedAssertions& operator= (const ExpectedAssertions&) = delete;

private:
    int countAtStart;
};
} // namespace zarvin::test
