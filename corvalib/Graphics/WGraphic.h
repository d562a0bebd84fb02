#pragma once
// The base of everything the engine displays. Graphics form a retained tree: a group owns an
// ordered list of children; the 2D tree's root (gRootGraphic) is rendered once a frame by
// RenderRoot, and the mouse is offered to the same tree by the dispatch functions below, which
// the input dispatch calls. Main thread only.
//
// Coordinates are floats. A point is two floats (x, y), a rectangle four (x, y, width, height),
// both passed as pointers to the first value. Every mouse position that reaches a graphic is in
// its owner's coordinate space (the space its own position is given in).
//
// The mouse protocol every graphic follows:
//  - Moves: TrackMouse goes down the tree, groups offering it to their children from the last
//    (drawn on top) to the first. A graphic the mouse newly enters calls OnMouseEnter unless
//    "used" is already set, and sets "used" when that answers true; a graphic that does not
//    contain the new point calls OnMouseLeave when it contained the old one or is highlighted.
//  - Presses and releases walk the same way; the first graphic that answers true consumes the
//    event. A pass-through graphic runs its handler and answers false.
//  - A double click is a press with gMouseDoubleClick set.

class WGraphicGroup;

class WGraphic
{
public:
    // Visible, active and enabled, no highlight, id -1, no owner.
    WGraphic();
    // As above, then appended to the owner group (AddChild); null means no owner.
    explicit WGraphic(WGraphicGroup* owner);
    WGraphic(const WGraphic&) = delete;
    WGraphic& operator=(const WGraphic&) = delete;
    // Leaves its owner's list first. A graphic the help pane serves takes the pane down with
    // it; the root clears gRootGraphic.
    virtual ~WGraphic();

    virtual int GetID() const;
    virtual void SetID(int id);
    // Per-frame update of 3D graphics; empty here.
    virtual void Update();
    // The only operation the engine calls to draw a graphic: Draw when visible, then, visible
    // or not, the flash counts down by gDeltaTime.
    virtual void Render();
    // Draws the graphic itself; empty here.
    virtual void Draw();
    // Groups call it when they take or release a child.
    virtual void SetOwner(WGraphicGroup* owner);
    virtual WGraphicGroup* GetOwner() const;
    // False here; 2D graphics test their rectangle (owner coordinates).
    virtual bool HitTest(float x, float y) const;
    // Convert a point (two floats) or a rectangle's position in place; empty here.
    virtual void ScreenToLocal(float* point) const;
    virtual void ScreenToLocalRect(float* rect) const;
    virtual void LocalToScreen(float* point) const;
    virtual void LocalToScreenRect(float* rect) const;
    // A move from oldPoint to newPoint (two floats each, owner coordinates); inOutUsed tells that
    // a graphic earlier in the walk claimed the hover. Empty here.
    virtual void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed);
    // True claims the hover.
    virtual bool OnMouseEnter();
    virtual void OnMouseLeave();
    // Owner coordinates; true consumes the press.
    virtual bool HandleMouseDown(int button, float x, float y);
    // Local coordinates.
    virtual bool OnMouseDown(int button, float x, float y);
    virtual bool HandleMouseUp(int button, float x, float y);
    virtual bool OnMouseUp(int button, float x, float y);
    // Debug listing of the tree into the log; empty here.
    virtual void Dump(int indent);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    // Visible, and every ancestor that has an owner itself is visible (the topmost one, normally
    // the root, is not asked).
    virtual bool IsShown() const;
    // While flashing these write and read the highlight the flash will restore.
    virtual void SetHighlight(bool highlight);
    virtual bool GetHighlight() const;
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const;
    // Controls take clicks only while active.
    virtual void SetActive(bool active);
    virtual bool IsActive() const;
    // Read by the 2D mouse handling before a click is delivered.
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled() const;
    // A pass-through graphic sees clicks but never consumes them.
    virtual void SetPassThrough(bool passThrough);
    virtual bool IsPassThrough() const;
    // False here; groups remove the graphic from themselves or any nested group.
    virtual bool RemoveChild(WGraphic* graphic);
    virtual bool IsGroup() const;
    // Null here; groups search their subtree.
    virtual WGraphic* FindChildByID(int id);
    // Highlighted for kFlashSeconds, then the highlight from before (or set during) the flash.
    // A flash while flashing restarts the time only.
    virtual void Flash();
    // Nothing in the engine reads the mark.
    virtual void SetMarked();

    bool IsFlashing() const { return mFlashing; }
    bool IsMarked() const { return mMarked; }

    static constexpr float kFlashSeconds = 0.07f;

    // Makes the graphic the root (null for none) and forgets the last mouse position.
    static void SetRoot(WGraphic* root);
    // The root's Render; then, while the help pane serves a graphic, gHelpHoverTime grows by
    // gDeltaTime. Called by the application's draw between BeginFrame and EndFrame.
    static void RenderRoot();

private:
    bool mVisible = true;
    bool mHighlight = false;
    bool mSelected = false;       // used by button towers
    bool mActive = true;
    bool mEnabled = true;
    bool mPassThrough = false;
    int mID = -1;                 // four-character codes in the interface; -1 for none
    WGraphicGroup* mOwner = nullptr;
    float mFlashTime = 0.0f;      // seconds of flash left
    bool mFlashing = false;
    bool mSavedHighlight = false; // restored when the flash ends
    bool mMarked = false;
};

// The root of the 2D tree; null until SetRoot.
extern WGraphic* gRootGraphic;
// True while a double click is dispatched, false during a plain press or release.
extern bool gMouseDoubleClick;
// The kind of control under the mouse (0 none, 1 button, table or slider, 2 text entry);
// cleared at every mouse move before the graphics see it. The game chooses the cursor from it.
extern int gMouseOverControl;
// Seconds the help pane has been serving its graphic.
extern float gHelpHoverTime;

// A mouse move to (x, y): nothing when it equals the last position; otherwise
// gMouseOverControl = 0, the root's TrackMouse from the last position, and (x, y) is remembered.
void TrackRootMouse(float x, float y);
// The next TrackRootMouse counts as a move wherever it is.
void ResetMousePosition();
// The root's HandleMouseDown / HandleMouseUp; false without a root. A double click is a press
// with gMouseDoubleClick set; the other two clear it.
bool DispatchMouseDown(int button, float x, float y);
bool DispatchMouseUp(int button, float x, float y);
bool DispatchMouseDoubleClick(int button, float x, float y);
// True from a press the interface took until that button's release (or a new root): a control
// is held pressed.
bool IsInterfaceControlHeld();
