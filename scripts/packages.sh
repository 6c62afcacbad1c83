#!/bin/sh
# The Debian packages each kind of build needs; sourced by the other scripts.
# qt6-base-dev brings Qt Print Support (libqt6printsupport6) too, for printing; the program
# starts Fontconfig itself (libfontconfig-dev).
KELVANE_BUILD_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-svg-dev libfontconfig-dev libgl-dev libqt6svg6 qt6-qpa-plugins fonts-dejavu-core"
# The desktop files test reads the file type back through shared-mime-info and xdg-mime;
# xdg-mime needs mimetype (libfile-mimeinfo-perl) outside a desktop session. The export test
# turns SVG and PDF back into pixels with rsvg-convert (librsvg2-bin) and pdftoppm
# (poppler-utils). The sanitized test build compiles with clang (and its sanitizer runtimes) and
# links with lld.
KELVANE_TEST_PACKAGES="$KELVANE_BUILD_PACKAGES clang libclang-rt-14-dev lld libfreetype-dev shared-mime-info xdg-utils libfile-mimeinfo-perl librsvg2-bin poppler-utils"
KELVANE_BENCH_PACKAGES="$KELVANE_TEST_PACKAGES libbenchmark-dev xvfb xauth x11-utils libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev"
# The peer kelvane-render is measured beside; the benchmarks go on without it.
KELVANE_BENCH_PEER_PACKAGES="ansilove"
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; CPack finds the programs with file.
KELVANE_PACKAGE_PACKAGES="$KELVANE_BUILD_PACKAGES dpkg-dev file"
# The same test formats the manual pages (man-db), validates the AppStream metainfo (appstream)
# and has cpack make the Debian package (dpkg-dev, file) for lintian to judge.
KELVANE_TEST_PACKAGES="$KELVANE_TEST_PACKAGES man-db appstream dpkg-dev file lintian"
