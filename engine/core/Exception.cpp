/*
 * Builds the messages of the program's exception tree: the report of an Exception, demangled type
 * names through the C++ ABI, a process-wide version string, function names cut from
 * `__PRETTY_FUNCTION__`, and the texts of failed checks. The throw macros collect file, line,
 * function and build stamp, and the constructor stores them. GetReport joins them with the version
 * as it is when the report is asked for, not when the exception was thrown.
 * CurrentExceptionMessage rethrows the exception being handled to tell its kind.
 */
#include "engine/core/Exception.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// `__cxa_demangle` returns a malloc'd buffer, so the unique_ptr frees it with `std::free`. On any
// failure (non-zero status) the mangled name is returned as it is.
std::string Demangled(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return (status == 0 && demangled) ? std::string(demangled.get()) : std::string(mangled);
}

// A function-local static is built on first use, so the version can be read or set while other
// statics are still being initialised.
std::string& AppVersion()
{
    static std::string version = "nil";
    return version;
}

} // namespace

Exception::Exception(const std::string& originFile, unsigned int line, const std::string& function,
                     const std::string& buildDate, const std::string& buildTime, const std::string& message)
    : m_BuildDate(buildDate),
      m_BuildTime(buildTime),
      m_OriginFile(originFile),
      m_Function(function),
      m_Line(line),
      m_Message(message)
{
}

Exception::~Exception() = default;

std::string Exception::GetClassName() const
{
    return Demangled(typeid(*this).name());
}

std::string CurrentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangled(type->name()) : std::string("(none)");
}

std::string CurrentExceptionMessage()
{
    // Outside a catch block there is nothing to rethrow, and a bare `throw;` would end the
    // program, so this case is answered first.
    if (!std::current_exception())
        return "no exception";
    try {
        // Rethrowing lets the handlers sort the exception by type. Exception has no base class, so
        // it needs its own handler ahead of `std::exception`.
        throw;
    } catch (const Exception& e) {
        return e.GetMessage();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of type " + CurrentExceptionTypeName();
    }
}

std::string Exception::GetReport() const
{
    // The class name is the run-time one, so a ScriptError reports itself as such even when it is
    // caught as Exception.
    return (boost::format("Exception Thrown: %1%\n\nApp Version: %2%\nCompile Date: %3%\nCompile Time: %4%\n"
                          "Origin: %5%:%6%\nFunction: %7%\n\n%8%") %
            GetClassName() % GetAppVersionString() % m_BuildDate % m_BuildTime % m_OriginFile % m_Line %
            m_Function % m_Message)
        .str();
}

const std::string& GetAppVersionString()
{
    return AppVersion();
}

void SetAppVersionString(const std::string& version)
{
    AppVersion() = version;
}

// Traced on "void Object::SetState(const std::string&)": the first loop stops at the '(' after
// SetState, which leaves "void Object::SetState". The second loop then cuts after the last blank,
// giving "Object::SetState".
std::string QualifiedFunctionName(const char* prettyFunction)
{
    // The name ends at the parameter list: the first '(' outside template brackets
    // that does not belong to "operator()".
    std::string pretty(prettyFunction);
    int depth = 0;
    size_t end = std::string::npos;
    for (size_t i = 0; i < pretty.size(); ++i) {
        char c = pretty[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            // In "bool Foo::operator()(int)" the "()" belongs to the name: both characters are
            // skipped, and the next '(' ends the name.
            if (i >= 8 && pretty.compare(i - 8, 8, "operator") == 0 && i + 1 < pretty.size() &&
                pretty[i + 1] == ')') {
                ++i;
                continue;
            }
            end = i;
            break;
        }
    }
    std::string head = pretty.substr(0, end);
    // The return type, if any, ends at the last blank outside template brackets.
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        char c = head[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0 && !(i >= 8 && head.compare(i - 8, 8, "operator") == 0))
            start = i + 1;
    }
    return head.substr(start);
}

std::string AssertionText(const char* condition)
{
    return (boost::format("Assertion failed: (%1%)") % condition).str();
}

std::string AssertionText(const char* condition, const std::string& message)
{
    return (boost::format("Assertion failed: (%1%)\nMessage: %2%") % condition % message).str();
}

std::string AssertionExplanation(const std::string& text)
{
    const std::string label = "\nMessage: ";
    const std::string::size_type at = text.find(label);
    // Only the first "\nMessage: " counts, so an explanation that itself holds that label is
    // returned whole from there on.
    return at == std::string::npos ? text : text.substr(at + label.size());
}

void VerifyFailed(const char* originFile, unsigned int line, const std::string& function, const char* buildDate,
                  const char* buildTime, const char* expression)
{
    // Always a plain Exception, whatever the call site, because VELK_VERIFY takes no class.
    throw Exception(originFile, line, function, buildDate, buildTime,
                    (boost::format("Verify failed: (%1%)") % expression).str());
}
