#!/bin/sh
# The Debian packages each kind of build needs; sourced by the other scripts.
KELVANE_BUILD_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libqt6svg6 qt6-qpa-plugins fonts-dejavu-core"
KELVANE_TEST_PACKAGES="$KELVANE_BUILD_PACKAGES libfreetype-dev"
KELVANE_BENCH_PACKAGES="$KELVANE_TEST_PACKAGES libbenchmark-dev xvfb xauth x11-utils libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev"
