#include "kit/caller_stream.h"

#include <string>

#include "kit/caller_client.h"
#include "kit/caller_modes.h"
#include "kit/caller_tunes.h"
#include "kit/fossil.h"
#include "kit/session.h"
#include "kit/vt_form.h"

namespace {

VtForm vtForm;
// Scratch for the steps that rewrite, kept between calls: every byte of a
// picture passes here.
std::string tuned, formed;

int CallerRows() { return DoorCallerRows(); }

}  // namespace

void CallerSend(std::string_view text, bool localCopy) {
  if (text.empty()) return;
  if (localCopy && Session.LocalAnsi && Session.TuneIntro != MusicIntro::kAsFile) {
    tuned.clear();
    CallerTunes(text, tuned);
    text = tuned;
  }
  CallerModesWatch(text);
  if (Session.VtCaller) {
    vtForm.SetRows(CallerRows());
    vtForm.SetUtf8(Session.Utf8Caller);
    vtForm.SetQuietBells(Session.Quiet && localCopy);
    formed.clear();
    vtForm.Filter(text, formed);
    text = formed;
  }
  FossilSendString(text);
}

void CallerSettle() {
  if (!Session.VtCaller) return;
  formed.clear();
  vtForm.Settle(formed);
  FossilSendString(formed);
}

void CallerStreamReset() {
  vtForm.SetRows(CallerRows());
  vtForm.Reset();
  CallerModesReset();
}

VtForm& CallerVtForm() { return vtForm; }
