#pragma once
// The input dispatch: once a frame (the application's ProcessEvents) the input handler polls its
// devices and every queued event is handed on. Mouse presses, releases and double clicks are
// offered to the interface's display tree first and climb the chain of command only when no
// graphic takes them; mouse moves go to both; everything else goes to the target commander.
// A handler that runs a nested frame takes the events still queued from there; the loop stops
// once the application is done or the handler is gone.

void DispatchInputEvents();
