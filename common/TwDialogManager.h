#pragma once

// Through its dialog manager a dialog content ends the dialog it runs in,
// with the dialog's result.
class TwDialogManager {
public:
    virtual ~TwDialogManager();
    virtual void EndDialog(int result) = 0;
};
