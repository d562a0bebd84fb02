#pragma once
// What the application and the input dispatch need of the display tree until the graphics
// exist. There is no root graphic yet, so nothing is drawn and no mouse event is taken by the
// interface. The graphic base takes these over (WGraphic::RenderRoot and its dispatch functions).

// Renders the 2D display tree from its root.
void RenderGraphicRoot();
// Offers a mouse move to the tree.
void TrackRootMouse(float x, float y);
// The next TrackRootMouse counts as a move wherever it is.
void ResetMousePosition();
// Offer a press, a release or a double click to the tree; true when a graphic took it.
bool DispatchMouseDown(int button, float x, float y);
bool DispatchMouseUp(int button, float x, float y);
bool DispatchMouseDoubleClick(int button, float x, float y);
