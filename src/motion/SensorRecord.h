#pragma once

#include "motion/Matrix3.h"

/** One inertial sensor sample: gyroscope, accelerometer and magnetometer, zeroed when made. */
struct SensorRecord
{
    Vector3 gyroscope;
    Vector3 accelerometer;
    Vector3 magnetometer;
};
