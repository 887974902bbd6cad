//# allFunctionsCalledOnLoad
// (The line above, first in the file, asks V8 to compile every function of
// the script as it streams in, off the page's thread: the scripts the login
// runs begin with it (cmake/web.cmake). Other engines read a comment.)
