#pragma once

// A control that assistive technology sees as one adjustable element: a
// slider with a label, a value text, and increase and decrease actions; the
// control's children are not shown to it. A widget class derives from this
// as well as from QWidget, and calls installAccessibility() once (in its
// constructor) so that the accessibility layer builds the element for it.

#include <QString>

class AdjustableElement {
public:
    virtual ~AdjustableElement() = default;

    virtual QString accessibilityLabel() const = 0;
    virtual QString accessibilityValue() const = 0;
    virtual void accessibilityIncrement() = 0;
    virtual void accessibilityDecrement() = 0;

    // Installs the accessibility factory for every adjustable widget; later calls do nothing.
    static void installAccessibility();
};
