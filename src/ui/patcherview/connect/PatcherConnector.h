/*
** Drawing patch cords with the mouse on one canvas: the pending cords (real cords of the patcher with one
** free end), their free ends following the pointer, the guess of the inlet or outlet the user heads for, and
** the finish, abandonment or re-connection by a cord end handle. Invariants: a pending cord is a cord of the
** canvas's patcher with exactly one box; every pending cord searches in the same direction (from an outlet
** or from an inlet); the history holds at most 10 points, newest first. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONNECT_PATCHERCONNECTOR_H
#define PLIX_UI_PATCHERVIEW_CONNECT_PATCHERCONNECTOR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <vector>

struct _jbox;
struct _jpatchline;
struct _jpatcher;
class PatcherComponent;
class PatchlineHandleComponent;

class PatcherConnector {
public:
    /* canvas: the canvas whose pointer this follows (it owns the connector). */
    explicit PatcherConnector(PatcherComponent &canvas);
    ~PatcherConnector();

    /* ---- the canvas's mouse handlers call these (event positions relative to the world component) ---- */
    /* Starts a pending cord at inlet or outlet index of box; the cord, or null when it cannot be made. */
    struct _jpatchline *startConnecting(struct _jbox *box, long index, bool fromOutlet);
    /* Adds a point (world pixels) to the cord: at its end when connecting from an outlet, else at its front. */
    void insertPendingLineEndpoint(struct _jpatchline *cord, juce::Point<int> worldPoint);
    /* The free ends follow the world point, then the target under it is guessed. */
    void updatePendingLinesEndpoint(juce::Point<int> worldPoint);
    /* Connects the pending cords to the highlighted inlet or outlet (Shift: carry on from the same end). */
    void finishPendingLine(const juce::MouseEvent &e);
    /* Removes every pending cord; cancelIfMoved reverts a re-connection's transaction instead of ending it. */
    void abandonPendingLine(bool cancelIfMoved);
    /* A drag step of the active cord end handle: detaches the selected cords at that end (Option: copies). */
    void handleDragConnection(const juce::MouseEvent &worldEvent);

    /* ---- direction of motion ---- */
    /* A press empties the history before adding its own position. */
    void clearMousePositionHistory() noexcept { history.clear(); }
    void addMousePositionToHistory(const juce::MouseEvent &worldEvent);
    /* Same, for a point already in canvas units. */
    void addCanvasPointToHistory(juce::Point<float> canvasPoint);
    /* The line from the newest point 200 units onwards in the direction of motion; false when the history
       is too short or has moved less than 4 units. */
    bool getMouseDragLine(juce::Line<float> &line) const;

    /* ---- auto-targeting ---- */
    /* Sets the hover state to the inlet or outlet the pending cords would connect to at (x, y) (canvas). */
    void updateHighlightedInletOrOutlet(double x, double y);

    /* ---- state the mouse handlers read and set ---- */
    bool hasPendingLines() const noexcept { return !pending.empty(); }
    int getNumPendingLines() const noexcept { return (int)pending.size(); }
    struct _jpatchline *getPendingLine(int i) const { return pending[(size_t)i].cord; }
    bool isConnectingFromOutlet() const noexcept { return connectFromOutlet; }
    /* Set by the press that starts a connection ("segpatchcords", inverted by Shift). */
    bool isSegmentedConnection() const noexcept { return segmented; }
    void setSegmentedConnection(bool s) noexcept { segmented = s; }
    bool isContinueConnecting() const noexcept { return continueConnecting; }
    bool isReconnecting() const noexcept { return reconnecting; }
    /* Set whenever a connection ends (finish or abandonment); the press handler clears it. */
    bool getConnectionEndedDuringPress() const noexcept { return connectionEnded; }
    void setConnectionEndedDuringPress(bool e) noexcept { connectionEnded = e; }
    /* The transaction of a gesture (a re-connection, a segment drag) is open. */
    bool isTransactionOpen() const noexcept { return transactionOpen; }
    void setTransactionOpen(bool open) noexcept { transactionOpen = open; }
    /* The spacing of the free ends while several cords are re-connected together. */
    double getPendingLineSpacing() const noexcept { return spacing; }

    /* The patcher, view object and editing controller edits go to (null on a canvas without them). */
    struct _jpatcher *getPatcher() const;
    object *getView() const;

private:
    struct Pending {
        struct _jpatchline *cord;
        long formerEndIndex;   // the moving end's number before a re-connection; -1 otherwise
    };

    juce::Point<double> worldToCanvas(juce::Point<int> p) const;
    juce::Point<int> currentMouseWorldPosition() const;
    long formerIndexOf(const struct _jpatchline *cord) const;
    void setHideWhenDraggingVisible(bool visible);
    void selectCordOf(struct _jpatchline *cord, bool deselectOthers);
    bool findNearestPort(double x, double y, struct _jbox *underMouse, struct _jbox *&target, long &targetNum);
    void keepConnectable(long &count, atom *boxes, double y, struct _jbox *underMouse);
    bool allPendingConnectTo(struct _jbox *target, long targetNum) const;
    bool completePendingAt(struct _jbox *target, long hoverNum, bool backInPlace);
    void detachCord(struct _jpatchline *old, PatchlineHandleComponent &handle, bool atOutlet,
                    juce::Point<double> mouse, std::vector<atom> &removed);

    PatcherComponent &canvas;
    std::vector<Pending> pending;
    std::vector<juce::Point<float>> history;   // canvas units, newest first
    bool connectFromOutlet = false;
    bool segmented = false;
    bool continueConnecting = false;
    bool reconnecting = false;
    bool moveReconnected = false;
    struct _jbox *reconnectBox = nullptr;
    long reconnectIndex = 0;
    double spacing = 0;
    bool transactionOpen = false;
    bool connectionEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherConnector)
};

#endif
