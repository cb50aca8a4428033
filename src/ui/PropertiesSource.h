#pragma once

class InspectorComponent;

/** An item that can show an inspector page (a device tile, a scene item). Destroying an item
    takes its page off screen. */
class Inspectable
{
public:
    virtual ~Inspectable();

    /** Makes a new inspector page for this item; the caller owns it. Never returns null. */
    virtual InspectorComponent* createInspector() = 0;
};
