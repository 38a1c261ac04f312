/*
** The cord model of a real jpatchline: attribute reads and messages sent to the cord object. The view's
** drawing context is set around "paint" through the setter the view gives (none: the cord is told to paint
** without one). Invariant: the cord object outlives the model (the canvas frees the component first).
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEOBJECTMODEL_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEOBJECTMODEL_H

#include "ui/patcherview/cords/PatchlineModel.h"

#include "kernel/types.h"

class PatchlineObjectModel : public PatchlineModel {
public:
    using ViewGraphicsSetter = void (*)(object *view, _jgraphics *g);

    PatchlineObjectModel(object *cord, object *view, ViewGraphicsSetter setViewGraphics);

    void *getCordObject() const override { return cord; }
    void *getBox1() const override;
    void *getBox2() const override;
    int getOutletNum() const override;
    int getInletNum() const override;
    bool isHidden() override;
    void setHidden(bool hidden) override;
    juce::Rectangle<double> getBounds() override;
    std::vector<juce::Point<double>> getAllPoints() override;
    std::vector<juce::Point<double>> getMidpoints() override;
    juce::Path getStrokedPath() override;
    bool hitTest(float x, float y, float width, float height, long &segment) override;
    void paint(_jgraphics *g, bool selected, bool mouseOver) override;

private:
    std::vector<juce::Point<double>> points(const char *attribute);

    object *cord;
    object *view;
    ViewGraphicsSetter setViewGraphics;
};

#endif
