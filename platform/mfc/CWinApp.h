#pragma once
// The application object of a dialog program: one per process, built before main runs; main
// calls CWinApp::RunCurrent, which runs InitInstance. A dialog program shows its dialog
// modally inside InitInstance and returns false, so the program ends with the dialog.

class CDialog;

class CWinApp
{
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() = 0;
    // Runs after InitInstance; its answer is the process's exit status (0 by default).
    virtual int ExitInstance();

    // Runs the one application object; the process's exit status (ExitInstance's answer).
    static int RunCurrent();
    static CWinApp* Current();

protected:
    CDialog* mMainWnd = nullptr; // the main window while it runs
};
