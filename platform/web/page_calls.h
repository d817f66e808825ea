// The page's side of the web host, written in JavaScript (page_calls.js,
// linked as a library): what the host asks of the page.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Gives the browser its turn for at most `ms` milliseconds (0: just a turn);
// returns early when the page wakes the program (a key). Resumed by Asyncify.
void zumbrix_page_sleep(double ms);
// Milliseconds of the page's real clock.
double zumbrix_page_now();
// Shows a 640 x 200 picture of RGBA pixels.
void zumbrix_page_present(const std::uint8_t* rgba);
// Plays a tone of `hz` from `startMs` to `endMs` of the run's clock, now
// `nowMs`, fading in and out over `rampMs`; a tone of 0 Hz silences the
// speaker.
void zumbrix_page_tone(double hz, double startMs, double endMs, double nowMs, double rampMs);
void zumbrix_page_bell();
// A file a directive of the key script made ({mem}, {shot}, {text}).
void zumbrix_page_dump(const char* name, const std::uint8_t* bytes, std::size_t size);
// The script is used up and the program waits for a key.
void zumbrix_page_idle();
// Whether the page keeps the run's trace (its address asks for it).
int zumbrix_page_tracing();
// One event of the run, in the words of the trace.
void zumbrix_page_trace(const char* event, double ms);
// Shows `text` over the picture for `ms` from now.
void zumbrix_page_notice(const char* text, double ms);
// The script could not be read: the message names the place.
void zumbrix_page_script_error(const char* message);
// The key script of the page's address; the caller frees it.
char* zumbrix_page_script();
// The pictures earlier runs kept in the drive on their way out whose notice
// is still owed, one name a line, forgotten as they are taken; the caller
// frees the text. And a picture this run kept, remembered for the next start.
char* zumbrix_page_take_kept();
void zumbrix_page_remember_kept(const char* name);
// The program ended with `status`.
void zumbrix_page_ended(int status);
}
