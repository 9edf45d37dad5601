import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, ChevronRight, Circle } from "lucide-react";
import { type ComponentPropsWithoutRef, type HTMLAttributes, forwardRef } from "react";
import { joinClasses } from "./joinClasses";

export const DropdownMenu = Menu.Root;
export const DropdownMenuTrigger = Menu.Trigger;
export const DropdownMenuGroup = Menu.Group;
export const DropdownMenuSub = Menu.Sub;
export const DropdownMenuRadioGroup = Menu.RadioGroup;

const PANEL =
  "z-50 min-w-32 overflow-hidden rounded-md border border-[var(--border-color)] bg-[var(--bg-primary)] p-1 " +
  "text-[var(--text-primary)] shadow-md dark:border-[#1e293b] dark:bg-[#020617] dark:text-[#f8fafc]";

const ITEM =
  "relative flex cursor-default select-none items-center gap-2 rounded-xs px-2 py-1.5 text-sm outline-none " +
  "data-[highlighted]:bg-[var(--bg-tertiary)] " +
  "data-[disabled]:pointer-events-none data-[disabled]:opacity-50";

type Inset = { inset?: boolean };

export const DropdownMenuContent = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.Content>>(
  function DropdownMenuContent({ className, sideOffset = 4, ...rest }, ref) {
    return (
      <Menu.Portal>
        <Menu.Content ref={ref} sideOffset={sideOffset} className={joinClasses(PANEL, className)} {...rest} />
      </Menu.Portal>
    );
  },
);

export const DropdownMenuSubContent = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.SubContent>>(
  function DropdownMenuSubContent({ className, ...rest }, ref) {
    return (
      <Menu.Portal>
        <Menu.SubContent ref={ref} className={joinClasses(PANEL, className)} {...rest} />
      </Menu.Portal>
    );
  },
);

export const DropdownMenuItem = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.Item> & Inset>(
  function DropdownMenuItem({ className, inset, ...rest }, ref) {
    return <Menu.Item ref={ref} className={joinClasses(ITEM, inset && "pl-8", className)} {...rest} />;
  },
);

export const DropdownMenuSubTrigger = forwardRef<
  HTMLDivElement,
  ComponentPropsWithoutRef<typeof Menu.SubTrigger> & Inset
>(function DropdownMenuSubTrigger({ className, inset, children, ...rest }, ref) {
  return (
    <Menu.SubTrigger
      ref={ref}
      className={joinClasses(
        ITEM,
        "data-[state=open]:bg-[var(--bg-tertiary)]",
        inset && "pl-8",
        className,
      )}
      {...rest}
    >
      {children}
      <ChevronRight size={16} className="ml-auto" />
    </Menu.SubTrigger>
  );
});

export const DropdownMenuCheckboxItem = forwardRef<
  HTMLDivElement,
  ComponentPropsWithoutRef<typeof Menu.CheckboxItem>
>(function DropdownMenuCheckboxItem({ className, children, ...rest }, ref) {
  return (
    <Menu.CheckboxItem ref={ref} className={joinClasses(ITEM, "pl-8", className)} {...rest}>
      <span className="absolute left-2 flex h-4 w-4 items-center justify-center">
        <Menu.ItemIndicator>
          <Check size={16} />
        </Menu.ItemIndicator>
      </span>
      {children}
    </Menu.CheckboxItem>
  );
});

export const DropdownMenuRadioItem = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.RadioItem>>(
  function DropdownMenuRadioItem({ className, children, ...rest }, ref) {
    return (
      <Menu.RadioItem ref={ref} className={joinClasses(ITEM, "pl-8", className)} {...rest}>
        <span className="absolute left-2 flex h-4 w-4 items-center justify-center">
          <Menu.ItemIndicator>
            <Circle size={8} className="fill-current" />
          </Menu.ItemIndicator>
        </span>
        {children}
      </Menu.RadioItem>
    );
  },
);

export const DropdownMenuLabel = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.Label> & Inset>(
  function DropdownMenuLabel({ className, inset, ...rest }, ref) {
    return (
      <Menu.Label ref={ref} className={joinClasses("px-2 py-1.5 text-sm font-semibold", inset && "pl-8", className)} {...rest} />
    );
  },
);

export const DropdownMenuSeparator = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<typeof Menu.Separator>>(
  function DropdownMenuSeparator({ className, ...rest }, ref) {
    return (
      <Menu.Separator
        ref={ref}
        className={joinClasses("-mx-1 my-1 h-px bg-[var(--border-color)]", className)}
        {...rest}
      />
    );
  },
);

export function DropdownMenuShortcut({ className, ...rest }: HTMLAttributes<HTMLSpanElement>) {
  return <span className={joinClasses("ml-auto text-xs tracking-widest opacity-60", className)} {...rest} />;
}
