<ellipse cx="611" cy="196" rx="30" ry="36" fill="#ffffff"/>
    <circle cx="620" cy="200" r="17" fill="#2b1a0c" stroke="none"/>
    <circle cx="626" cy="192" r="6" fill="#ffffff" stroke="none"/>
    <ellipse cx="672" cy="192" rx="20" ry="32" fill="#ffffff"/>
    <circle cx="678" cy="196" r="12" fill="#2b1a0c" stroke="none"/>
    <circle cx="682" cy="190" r="4" fill="#ffffff" stroke="none"/>
    <ellipse cx="578" cy="246" rx="22" ry="13" fill="#ff9eb0" stroke="none"/>
    <ellipse cx="680" cy="242" rx="7" ry="10" fill="#ff9eb0" stroke="none"/>
    <path d="M 618 248 Q 648 280 680 246" fill="none"/>
