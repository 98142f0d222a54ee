#pragma once

namespace zarvel {

// What the prepared pages store asks of the report engine that fills it. The engine implements
// this; a store without an engine behaves as after a finished run (not running, final pass).
class TfrxCustomEngine {
public:
  virtual ~TfrxCustomEngine() = default;

  // A report is being prepared: built pages are not taken from the page cache.
  virtual bool Running() const = 0;
  // The report is prepared in two passes, and the current one is the last.
  virtual bool DoublePass() const = 0;
  virtual bool FinalPass() const = 0;
  // The vertical position on the current page, in pixels.
  virtual double CurY() const = 0;
  // The total page count as the engine knows it (from the first pass of a two-pass report).
  virtual int TotalPages() const = 0;

  // Progress of the run: started, page `value` opened, finished.
  virtual void ProgressStart() {}
  virtual void Progress(int value) { (void)value; }
  virtual void ProgressStop() {}
};

}  // namespace zarvel
