/*
** The cord model of a real jpatchline: attribute reads and messages sent to the cord object. Around "paint"
** the view's current drawing context is the one the component made, and the earlier one comes back after.
** Invariant: the cord object outlives the model (the canvas frees the component first).
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEOBJECTMODEL_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEOBJECTMODEL_H

#include "ui/patcherview/cords/PatchlineModel.h"

#include "kernel/types.h"

#include <memory>

class PatcherCanvasCord;
class PatcherComponent;

class PatchlineObjectModel : public PatchlineModel {
public:
    /* view: the view object the cord paints for (may be null: a canvas of no view). */
    PatchlineObjectModel(object *cord, object *view);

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
    juce::Path getPath() override;
    juce::Path buildPath() override;
    bool hitTest(float x, float y, float width, float height, long &segment) override;
    void paint(_jgraphics *g, bool selected, bool mouseOver) override;
    bool isLive() override;
    bool hasWatchpoint() override;
    long getWatchpointId() override;
    long getWatchpointFlags() override;
    juce::String getWatchpointLastMessage() override;
    bool isDisabled() override;
    bool isMultichannelSignal() override;
    bool getChannels(long &channels) override;
    juce::Colour getPaintColour() override;
    bool isPulsating() override;

    /* The cord component of a real cord on a canvas (the maker the view's notices take for new cords). */
    static std::unique_ptr<PatcherCanvasCord> makeComponent(PatcherComponent &canvas, struct _jpatchline *cord,
                                                            object *view);

private:
    std::vector<juce::Point<double>> points(const char *attribute);
    object *watchpoint() const;

    object *cord;
    object *view;
};

#endif
