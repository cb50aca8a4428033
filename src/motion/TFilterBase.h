#pragma once

/** A filter of a stream of samples: one sample in, one filtered value out. */
class TFilterBase
{
public:
    virtual ~TFilterBase() = default;
    virtual double push (double sample) = 0;
};
