// Handing the calls of a split on to several observers.
#include "engine/run_observer.h"

// Whether an observer follows lines is read once, here: with A that doesn't and B that does,
// `observers_` holds A, B and `line_followers_` just B. B also turns on this object's own flag, so
// whoever asks it sees that lines are followed. The pointers are not owned and must outlive the
// calls.
void RunObservers::add(RunObserver* observer) {
  observers_.push_back(observer);
  if (!observer->follows_lines()) return;
  line_followers_.push_back(observer);
  set_follows_lines();
}

void RunObservers::block_chosen(const BlockPlace* place, long long line) {
  for (RunObserver* o : line_followers_) o->block_chosen(place, line);
}

void RunObservers::line_routed(long long line, const char* output) {
  for (RunObserver* o : line_followers_) o->line_routed(line, output);
}

void RunObservers::output_opening(const char* path) {
  for (RunObserver* o : observers_) o->output_opening(path);
}

void RunObservers::output_opened(const char* path, const File& file, bool existed) {
  for (RunObserver* o : observers_) o->output_opened(path, file, existed);
}

// Goes to the line followers alone, so an observer outside them hears an output open but not
// close.
void RunObservers::output_closing(const char* path, long long lines, long long bytes) {
  for (RunObserver* o : line_followers_) o->output_closing(path, lines, bytes);
}

void RunObservers::index_rewriting(const IndexRewrite& rewrite) {
  for (RunObserver* o : observers_) o->index_rewriting(rewrite);
}

void RunObservers::index_rewritten(const IndexRewrite& rewrite) {
  for (RunObserver* o : observers_) o->index_rewritten(rewrite);
}

// Passed on under its own name: the inherited default would tell a rewrite instead, and an
// observer's own override would never run.
void RunObservers::index_unchanged(const IndexRewrite& rewrite) {
  for (RunObserver* o : observers_) o->index_unchanged(rewrite);
}

void RunObservers::rest_creating(const char* path) {
  for (RunObserver* o : observers_) o->rest_creating(path);
}

void RunObservers::rest_taken(const char* path) {
  for (RunObserver* o : observers_) o->rest_taken(path);
}

void RunObservers::log_disposing(const LogDisposal& disposal) {
  for (RunObserver* o : observers_) o->log_disposing(disposal);
}

void RunObservers::log_finished(int completed) {
  for (RunObserver* o : observers_) o->log_finished(completed);
}
