// Drawing contexts and GDI objects: stock and solid objects, the context's state, text and
// rectangles drawn on the window's surface through the context's clip, and printer contexts
// with their escapes.
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/core.h"

namespace platform::core {

// Stock objects live as long as the program and are never in the object set.
static GdiObjectRec stockObjects[] = {
    {GdiKind::Font, FontKind::OemFixed, 0, true},
    {GdiKind::Font, FontKind::Default, 0, true},
    {GdiKind::Brush, FontKind::Default, 0xFFFFFF, true},
    {GdiKind::Brush, FontKind::Default, 0, true},
    {GdiKind::Pen, FontKind::Default, 0, true},
};

// The cases follow the order of stockObjects: BLACK_PEN, for example, answers the fifth entry, so
// moving an entry in the table means changing its index here. An unknown index answers null.
static HGDIOBJ Stock(int index) {
  switch (index) {
    case OEM_FIXED_FONT:
      return &stockObjects[0];
    case SYSTEM_FONT:
      return &stockObjects[1];
    case WHITE_BRUSH:
      return &stockObjects[2];
    case BLACK_BRUSH:
      return &stockObjects[3];
    case BLACK_PEN:
      return &stockObjects[4];
    default:
      return nullptr;
  }
}

// One range test for the stock objects: every drawing call asks about the selected font.
static bool InStockRange(HGDIOBJ o) {
  // The addresses are compared as integers, because ordering pointers from unrelated allocations
  // with < gives no dependable result.
  const auto at = reinterpret_cast<uintptr_t>(o);
  const auto stock = reinterpret_cast<uintptr_t>(&stockObjects[0]);
  return at >= stock && at < stock + sizeof stockObjects;
}

// Being in range is not enough: a pointer into the middle of an entry leaves a remainder and is
// refused.
static bool IsStock(HGDIOBJ o) {
  return InStockRange(o) &&
         (reinterpret_cast<uintptr_t>(o) - reinterpret_cast<uintptr_t>(&stockObjects[0])) %
                 sizeof(GdiObjectRec) ==
             0;
}

// Judges the address alone and never reads through it, so the handle of a deleted object may be
// asked about.
bool ObjectAlive(HGDIOBJ o) {
  if (o == nullptr) return false;
  if (InStockRange(o)) return IsStock(o);
  return G().objects.count(o) != 0;
}

// A window class decides even when its brush is null; the white brush is for dialogs without a
// class. The window is read unchecked, so it must be alive.
HBRUSH BackgroundOf(HWND w) {
  if (w->cls != nullptr) return w->cls->background;
  if (w->isDialog) return Stock(WHITE_BRUSH);
  return nullptr;
}

// The record belongs to the dcs set and lives until ForgetDc. The window may be null, as it is for
// printer contexts and GetDC(nullptr).
HDC MakeDC(HWND window, const Region& clip) {
  HDC dc = G().dcs.insert(std::make_unique<DeviceContextRec>());
  dc->window = window;
  dc->clip = clip;
  dc->font = Stock(SYSTEM_FONT);
  dc->brush = Stock(WHITE_BRUSH);
  dc->pen = Stock(BLACK_PEN);
  return dc;
}

// The last context found alive is remembered, so repeated calls on it skip the set lookup. That is
// sound only while ForgetDc clears lastDc.
static bool DcAlive(HDC dc) {
  Core& g = G();
  if (dc == nullptr) return false;
  if (dc == g.lastDc) return true;
  if (g.dcs.count(dc) == 0) return false;
  g.lastDc = dc;
  return true;
}

void ForgetDc(HDC dc) {
  // Without this reset DcAlive would go on accepting the handle of an erased context.
  if (G().lastDc == dc) G().lastDc = nullptr;
  G().dcs.erase(dc);
}

// Selecting a font does not keep it alive, so one deleted since then gives way to the default. A
// printer context ignores the selected font.
static FontKind FontOf(HDC dc) {
  if (dc->printer != nullptr) return FontKind::Printer;
  if (IsStock(dc->font)) return dc->font->font;
  return ObjectAlive(dc->font) ? dc->font->font : FontKind::Default;
}

// The fallback stands in for a pen or brush that was deleted while still selected.
static COLORREF ColorOf(HGDIOBJ o, COLORREF fallback) {
  return ObjectAlive(o) ? o->color : fallback;
}

// The surface a screen context draws on, or null when its window is gone.
static Surface* SurfaceOf(HDC dc) {
  if (dc->printer != nullptr || !Alive(dc->window)) return nullptr;
  return dc->window->surface.get();
}

// Call it only after SurfaceOf gave a surface: that is what shows the window to be alive.
static void Drew(HDC dc) {
  Notify(dc->window, Change::Surface);
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;
using platform::FontKind;

// A null window gets a context with no window and an empty clip, which can be asked for metrics
// but has no surface to draw on. Each successful call makes a new context, to be given back with
// ReleaseDC.
HDC GetDC(HWND w) {
  if (w == nullptr) return MakeDC(nullptr, {});
  if (!Alive(w)) return nullptr;
  return MakeDC(w, {ClientRectOf(w)});
}

int ReleaseDC(HWND w, HDC dc) {
  (void)w;
  // Printer contexts are refused because only DeleteDC also ends their job and deletes the device.
  if (!DcAlive(dc) || dc->printer != nullptr || dc->paint) return 0;
  ForgetDc(dc);
  return 1;
}

HGDIOBJ GetStockObject(int index) {
  return Stock(index);
}

// The object's kind picks the slot, and anything that is neither font nor brush goes to the pen.
// The former object is returned so that the caller can select it again.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ o) {
  if (!DcAlive(dc) || !ObjectAlive(o)) return nullptr;
  HGDIOBJ* slot = o->kind == GdiKind::Font    ? &dc->font
                  : o->kind == GdiKind::Brush ? &dc->brush
                                              : &dc->pen;
  HGDIOBJ old = *slot;
  *slot = o;
  return old;
}

// The object goes at once, even while selected. Contexts keep the old handle, and FontOf and
// ColorOf notice at the next drawing call.
BOOL DeleteObject(HGDIOBJ o) {
  if (o == nullptr || G().objects.count(o) == 0) return FALSE;  // stock or unknown
  G().objects.erase(o);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ o) {
  return ObjectAlive(o) ? TRUE : FALSE;
}

// The top byte is dropped, so 0xFF123456 becomes 0x123456. The brush lives until DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color) {
  return G().objects.insert(std::make_unique<GdiObjectRec>(
      GdiObjectRec{GdiKind::Brush, FontKind::Default, color & 0x00FFFFFF, false}));
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  (void)dc;
  return color & 0x00FFFFFF;  // every colour shows as itself
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  if (!DcAlive(dc) || metrics == nullptr) return FALSE;
  *metrics = dc->printer != nullptr ? dc->printer->Metrics() : Metric(FontOf(dc));
  return TRUE;
}

// The colour is kept as given and masked only when text is drawn, so the next call returns exactly
// what was set.
COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!DcAlive(dc)) return 0;
  const COLORREF old = dc->textColor;
  dc->textColor = color;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!DcAlive(dc)) return 0;
  const COLORREF old = dc->bkColor;
  dc->bkColor = color;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  if (!DcAlive(dc)) return 0;
  const int old = dc->bkMode;
  // Another mode is ignored, and the call still answers the current one.
  if (mode == TRANSPARENT || mode == OPAQUE) dc->bkMode = mode;
  return old;
}

DWORD SetBrushOrg(HDC dc, int x, int y) {
  if (!DcAlive(dc)) return 0;
  const POINT old = dc->brushOrg;
  dc->brushOrg = POINT{x, y};
  // The old origin is packed with x in the low word and y in the high word: (3, 5) answers
  // 0x00050003.
  return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  // A null text is accepted only with a count of 0.
  if (!DcAlive(dc) || (text == nullptr && count > 0) || count < 0) return FALSE;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  if (dc->printer != nullptr) {
    // An empty row is still a row of the page.
    dc->printer->TextOut(x, y, bytes, count);
    return TRUE;
  }
  platform::Surface* s = SurfaceOf(dc);
  // A window that is gone does not count as a failure of text output, unlike in Rectangle and
  // FillRect.
  if (s == nullptr) return TRUE;
  if (count == 0) return TRUE;
  s->Text(x, y, bytes, count, FontOf(dc), dc->textColor & 0x00FFFFFF, dc->bkColor & 0x00FFFFFF,
          dc->bkMode == OPAQUE, dc->clip);
  Drew(dc);
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, const char32_t* text, int count) {
  if (!DcAlive(dc) || (text == nullptr && count > 0) || count < 0) return FALSE;
  // Kept between calls: a paint draws its rows with one buffer.
  static std::u32string chars;
  // Filled only for a surface; the printer path passes null in its place. Being static, both
  // buffers are shared by all calls, so two threads must not draw here at once.
  static std::vector<uint8_t> cells;
  if (dc->printer != nullptr) {
    // An empty row is still a row of the page.
    platform::core::LayOutCharacters(text, count, &chars, nullptr);
    dc->printer->TextOutW(x, y, chars.data(), count);
    return TRUE;
  }
  platform::Surface* s = SurfaceOf(dc);
  if (s == nullptr || count == 0) return TRUE;
  platform::core::LayOutCharacters(text, count, &chars, &cells);
  s->Characters(x, y, chars.data(), cells.data(), count, FontOf(dc), dc->textColor & 0x00FFFFFF,
                dc->bkColor & 0x00FFFFFF, dc->bkMode == OPAQUE, dc->clip);
  Drew(dc);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!DcAlive(dc) || dc->printer != nullptr) return FALSE;
  platform::Surface* s = SurfaceOf(dc);
  if (s == nullptr) return FALSE;
  // An empty or inverted rectangle succeeds without drawing or notifying.
  if (right <= left || bottom <= top) return TRUE;
  s->Frame(RECT{left, top, right, bottom}, ColorOf(dc->pen, 0), ColorOf(dc->brush, 0xFFFFFF),
           dc->clip);
  Drew(dc);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  // ObjectAlive has to come before the kind is read, since the handle may be of a deleted brush.
  if (!DcAlive(dc) || rect == nullptr || !ObjectAlive(brush) || brush->kind != GdiKind::Brush) {
    return 0;
  }
  platform::Surface* s = SurfaceOf(dc);
  if (s == nullptr) return 0;
  if (Empty(*rect)) return 1;
  s->Fill(*rect, brush->color, dc->clip);
  Drew(dc);
  return 1;
}

// Printer contexts.
HDC CreateDC(const char* driver, const char* device, const char* port, const void* devMode) {
  (void)driver;
  (void)port;
  (void)devMode;
  if (B() == nullptr) return nullptr;
  const std::string name = device != nullptr ? device : "";
  platform::PrinterDevice* printer = nullptr;
  auto& chosen = G().chosenPrinters;
  // The entry is removed as it is taken, so the device passes to one context only, and the next
  // CreateDC with that name opens a printer anew.
  if (auto it = chosen.find(name); it != chosen.end()) {
    printer = it->second;  // the device the print dialog chose
    chosen.erase(it);
  } else {
    printer = B()->OpenPrinter(name);
  }
  if (printer == nullptr) return nullptr;
  HDC dc = MakeDC(nullptr, {});
  dc->printer = printer;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!DcAlive(dc)) return FALSE;
  // A job still running is aborted, not finished, so ENDDOC must come first to keep it. The device
  // is deleted before ForgetDc because the record that points to it goes there.
  if (dc->printer != nullptr && dc->docStarted) dc->printer->AbortDoc();
  delete dc->printer;
  ForgetDc(dc);
  return TRUE;
}

// A job runs from STARTDOC through one NEWFRAME for each page to ENDDOC or ABORTDOC. docStarted
// tracks it, and NEWFRAME and ENDDOC answer SP_ERROR outside a job.
int Escape(HDC dc, int escape, int count, const void* input, void* output) {
  (void)output;
  if (!DcAlive(dc) || dc->printer == nullptr) return SP_ERROR;
  platform::PrinterDevice* p = dc->printer;
  switch (escape) {
    case SETABORTPROC: {
      // The procedure travels as the address of a function; the caller hands it over as is.
      ABORTPROC proc = nullptr;
      if (input != nullptr) proc = reinterpret_cast<ABORTPROC>(const_cast<void*>(input));
      dc->abortProc = proc;
      return 1;
    }
    case STARTDOC: {
      std::string name;
      if (input != nullptr && count > 0) {
        const char* text = static_cast<const char*>(input);
        // The name ends at count bytes or at an earlier zero byte, so it need not be terminated.
        name.assign(text, strnlen(text, static_cast<size_t>(count)));
      }
      if (dc->docStarted) return SP_ERROR;
      // docStarted changes only when the job really starts, so after a refusal or a cancel
      // STARTDOC can be tried again.
      switch (p->StartDoc(name)) {
        case platform::PrinterDevice::JobStart::refused:
          return SP_ERROR;
        case platform::PrinterDevice::JobStart::cancelled:
          return SP_USERABORT;
        case platform::PrinterDevice::JobStart::started:
          break;
      }
      dc->docStarted = true;
      dc->page = 0;
      return 1;
    }
    case NEWFRAME: {
      if (!dc->docStarted) return SP_ERROR;
      // Pages count from 1, as STARTDOC sets the number to 0.
      const int page = ++dc->page;
      p->Spooling(page);
      if (dc->abortProc != nullptr) {
        BOOL goOn = TRUE;
        goOn =
            AtProcedureEdge("the printing abort procedure", [&] { return dc->abortProc(dc, 0); });
        // The abort procedure may have deleted the context, and DeleteDC deletes the printer with
        // it, so neither may be touched before this test.
        if (!DcAlive(dc)) return SP_APPABORT;
        if (!goOn) {
          p->AbortDoc();
          dc->docStarted = false;
          return SP_APPABORT;
        }
      }
      // One failed page ends the whole job; printing on needs a new STARTDOC.
      if (!p->EndPage(page)) {
        p->AbortDoc();
        dc->docStarted = false;
        return SP_ERROR;
      }
      return 1;
    }
    case ENDDOC:
      if (!dc->docStarted) return SP_ERROR;
      p->EndDoc();
      dc->docStarted = false;
      return 1;
    case ABORTDOC:
      // Aborting without a job does nothing and still answers 1.
      if (dc->docStarted) p->AbortDoc();
      dc->docStarted = false;
      return 1;
    default:
      return 0;  // not supported
  }
}

int GetDeviceCaps(HDC dc, int index) {
  if (!DcAlive(dc)) return 0;
  if (dc->printer != nullptr) {
    if (index == VERTRES) return dc->printer->VertRes();
    if (index == HORZRES) return dc->printer->HorzRes();
    return 0;
  }
  // Without a printer the size is that of the screen, not of the context's window.
  if (index == VERTRES) return Sys(SM_CYSCREEN);
  if (index == HORZRES) return Sys(SM_CXSCREEN);
  return 0;
}
