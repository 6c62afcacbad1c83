// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QProxyStyle>

// The program's look: the windows' font, flat tool tips and the style below.

// "MS Sans Serif" at 11 pixels, asked for by name; the desktop's substitute serves.
QFont msSansSerifFont();

// Tool tips in the flat look: a light warm background and the dialog font.
void applyFlatTooltips();

// The desktop's style with the tool bar and menu bar extension arrows drawn here. The stock
// ones are image files whose loading makes Qt probe every image plugin at start-up.
class TKelvaneStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
