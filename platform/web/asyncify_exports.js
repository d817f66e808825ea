// Linked after the program's glue (--post-js). Asyncify wraps every export of
// the program to keep the stack of exports being run, which tells it where a
// rewind starts and when an unwind is done. The dynCall_ exports are never at
// the bottom of that stack: the program reaches them only through the invoke_
// functions of C++ exceptions, from inside main, so their wrapper does
// nothing but cost a call out of the program at every such call. They are
// left unwrapped.
(function () {
  var wrap = Asyncify.instrumentWasmExports;
  Asyncify.instrumentWasmExports = function (exports) {
    var wrapped = wrap(exports);
    for (var name in exports)
      if (name.startsWith('dynCall_')) wrapped[name] = exports[name];
    return wrapped;
  };
})();
